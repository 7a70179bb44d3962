/*
 * Builds the header's texts, paints them and turns mouse messages over them into session events.
 * SetTitle stores the texts in the window's parts and asks for a redraw; Draw measures them and
 * stores the name and topic rectangles there too. OnMouse tests points against those stored
 * rectangles, so its answers match the last painting, and before the first one there is nothing
 * measured to hit. The topic tooltip follows the same path: SetTitle registers it and Draw gives
 * it its place.
 */
#include "window/header_band.h"

#include <utility>

#include <QWidget>

#include "interfaces/chat_session.h"
#include "kernel/contacts/contact_util.h"
#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"
#include "shared/base_data.h"
#include "window/chat_dlg_parts.h"
#include "window/dock_frames.h"
#include "window/header_text.h"
#include "window/shared_commands.h"

using namespace Qt::StringLiterals;

namespace talkpane {
namespace {
constexpr UINT_PTR kTopicToolId = 19068;
constexpr COLORREF kHeaderTextColour = RGB(1, 26, 46);
}  // namespace

HeaderBand::HeaderBand(CWnd& window, CChatDlg::Parts& parts, ServiceSource services)
    : m_window(window), m_parts(parts), m_services(std::move(services)) {}

void HeaderBand::SetTitle(const QString& name, const QString& secondText) {
  CChatDlg::Parts& p = m_parts;
  p.header = MakeHeaderTexts(p.kind, name, secondText);
  m_window.SetWindowText(p.header.caption);
  // The tooltip window is created by the first SetTitle and reused by later ones.
  if (!p.topicToolTip.m_hWnd) {
    (void)p.topicToolTip.Create(&m_window, TTS_ALWAYSTIP);
    p.topicToolTip.SetMaxTipWidth(150);
    p.topicToolTip.Activate(TRUE);
  }
  // The old tool goes first, so the fixed id is not registered twice, and an empty topic is left
  // without a tool.
  p.topicToolTip.DelTool(&m_window, kTopicToolId);
  if (!p.header.topicTip.isEmpty()) {
    // The topic's place is not known yet, so the tool gets an empty rectangle until Draw adds it
    // again with the measured one.
    const RECT none{};
    (void)p.topicToolTip.AddTool(&m_window, p.header.topicTip, &none, kTopicToolId);
  }
  if (p.toolTip.m_hWnd) p.toolTip.SetMaxTipWidth(300);
  m_window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void HeaderBand::Draw(CDC* dc) {
  CChatDlg::Parts& p = m_parts;
  // Discussions have no contact status, so their picture is drawn without the frame and the status
  // mark.
  if (p.kind == kChatSessionDiscussion) {
    DrawTransparentBmp(p.headPicture, dc, 9, 9, 32, 32);
  } else {
    WORD status = 0;
    // A status that can't be read counts as 0, which draws the head with the glow variant.
    if (!ContactUtil::GetContactStatus(m_services, p.key, status)) status = 0;
    DrawTransparentBmp(lookkit::SkinPath(u"Chat\\HeadFrame.bmp"_s), dc, 7, 7, 36, 36);
    if (status == 0)
      DrawGlowPictureEx(p.headPicture, dc, 10, 10, 33, 33);
    else
      DrawPicture(p.headPicture, dc, 10, 10, 33, 33);
    if (status == 2) DrawPicture(lookkit::SkinPath(u"Status\\busy.png"_s), dc, 27, 28, 13, 13);
    if (status == 3) DrawPicture(lookkit::SkinPath(u"Status\\away.png"_s), dc, 27, 28, 13, 13);
  }
  CFont nameFont, secondFont;
  (void)nameFont.CreateFont(16, 0, 0, 0, 900, 0, 0, 0, 0, 0, 0, 0, 0, u"宋体"_s);
  (void)secondFont.CreateFont(14, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"宋体"_s);
  const COLORREF oldColour = dc->SetTextColor(kHeaderTextColour);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CFont* oldFont = dc->SelectObject(&nameFont);
  const CSize name = dc->GetTextExtent(p.header.name);
  const CSize second = dc->GetTextExtent(p.header.secondLine);
  CRect client;
  m_window.GetClientRect(&client);
  const HeaderLineTops tops = LineTops(nameFont.GetQFont(), p.header.name, secondFont.GetQFont(), p.header.secondLine);
  // These rectangles are kept beyond the drawing: OnMouse and the window's click handling test
  // points against them.
  p.nameRect = NameRect(name, tops.name);
  p.topicRect = TopicRect(p.kind, name, int(second.cx), int(client.Width()));
  dc->DrawText(p.header.name, p.nameRect, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX);
  dc->SelectObject(&secondFont);
  dc->DrawText(p.header.secondLine, CRect(52, tops.second, 52 + second.cx, tops.second + name.cy),
               DT_SINGLELINE | DT_LEFT | DT_NOPREFIX);
  if (p.topicToolTip.m_hWnd && !p.header.topicTip.isEmpty()) {
    // The rectangle depends on the texts and the client width, so the tool is replaced on each
    // drawing.
    p.topicToolTip.DelTool(&m_window, kTopicToolId);
    (void)p.topicToolTip.AddTool(&m_window, p.header.topicTip, &p.topicRect, kTopicToolId);
  }
  if (p.topicLabel.m_hWnd) p.topicLabel.MoveWindow(p.topicRect, FALSE);
  // The two fonts are locals, so the old one must be selected back before they are destroyed at
  // the end of the function.
  dc->SelectObject(oldFont);
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldColour);
}

bool HeaderBand::OnMouse(UINT message, CPoint point) {
  CChatDlg::Parts& p = m_parts;
  if (message == WM_MOUSEMOVE) {
    const CRect strip = FrameRect(p.toggleStrip);
    // The toggle shows while the mouse is over its strip. The move is not used up by this and
    // still goes through the header test below.
    if (p.sideToggle.m_hWnd) p.sideToggle.ShowWindow(strip.PtInRect(point) ? SW_SHOW : SW_HIDE);
  }
  if (message == WM_NCLBUTTONDBLCLK) {
    // Inside the topic the double click does nothing; elsewhere it maximises or restores.
    return p.topicRect.PtInRect(point) != FALSE;
  }
  const BYTE code = HeaderMouseCode(message, point, p.nameRect, p.topicRect);
  // Code 0, a press elsewhere, is a real event and is reported; 0xFF alone means there is nothing
  // to send. A press on the topic, for example, is sent as code 4 and then returns false.
  if (code == kHeaderMouseNone) return false;
  SendHeaderMouse(m_services, p.key, p.kind, code);
  // A press on the name stops there; other presses go on to move the window.
  return message != WM_NCLBUTTONDOWN || code == kHeaderMousePressName;
}

}  // namespace talkpane
