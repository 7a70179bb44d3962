// The group window's frame: docked layout, size limits, skin, background and header, and the
// mouse on the drawn header and the splitter.
#include <QScrollBar>
#include <QTextEdit>
#include <QWidget>

#include "interfaces/chat_session.h"
#include "lookkit/drawing.h"
#include "shared/base_data.h"
#include "sundrix/app_util.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "toolbars/input_quick_bar.h"
#include "window/channel_dlg.h"
#include "window/channel_dlg_parts.h"
#include "window/chat_window_look.h"
#include "window/dock_frames.h"
#include "window/header_text.h"
#include "window/shared_commands.h"

using namespace Qt::StringLiterals;
using namespace talkpane;

namespace {

// Builds the docked frames, lays them out again on each resize, and paints the background, header
// and quickbar row. drawHeader measures the name and topic and stores their rectangles in the
// shared parts; onNonClientMouse tests the pointer against them, so the mouse follows the last
// paint. The splitter works on the quickbar, input and view frames, and OnResized may give the
// input frame a restored height.
constexpr COLORREF kHeaderTextColour = RGB(0x01, 0x1A, 0x2E);
constexpr POINT kNameOrigin{52, 10};
// The topic text ends at least this many pixels before the client's right edge.
constexpr int kTopicRightKeepOff = 150;

}  // namespace

// Frames from the outside in: the header on top; on the right the right panel (empty and
// hidden until a panel joins) and the toggle strip; from the bottom edge up the button bar, the
// input box and the quickbar; the message view fills the rest.
void CChannelDlg::buildFrames() {
  Parts& p = *m_parts;
  p.headerFrame.put_size({0, kChannelHeaderHeight});
  p.headerFrame.AddElement(DockElement(&p.topicLabel, kPointTopLeft, {0, 20}, {}, true));
  p.rightPanel.put_size({260, 380});
  p.rightPanel.put_margin(CRect(0, 0, 1, 1));
  p.rightPanel.put_hidden(TRUE);
  BuildToggleStrip(p.toggleStrip, &p.panelToggle);
  BuildButtonRow(p.buttonRow, &p.sendMode, &p.send, &p.close);
  struct Voice {
    CWnd* control;
    SIZE size;
    LONG left;
  };
  // The bottom margin halves the spare height with integer division: a 27-pixel button gets (34 -
  // 27) / 2 = 3, a 16-pixel slider gets 9.
  for (const Voice& v :
       {Voice{&p.speaker, {28, 27}, 2}, Voice{&p.speakerVolume, {55, 16}, 34}, Voice{&p.microphone, {26, 27}, 94},
        Voice{&p.micVolume, {55, 16}, 122}, Voice{&p.micExtra, {17, 27}, 180}, Voice{&p.record, {86, 27}, 211}})
    // At the bottom-left point the right margin is the distance from the left edge; the
    // controls are centred in the bar's height.
    p.buttonRow.AddElement(DockElement(v.control, kPointBottomLeft, v.size, CRect(0, 0, v.left, (34 - v.size.cy) / 2)));
  p.inputFrame.put_size({392, 90});
  p.inputFrame.AddElement(DockElement(p.input.get(), kPointTopLeft, {371, 90}, CRect(2, 0, 0, 0), true, true));
  p.quickbarRow.put_size({392, 30});
  p.quickbarRow.put_margin(CRect(2, 0, 0, 0));
  p.quickbarRow.AddElement(DockElement(p.quickBar.get(), kPointTopLeft, {180, 28}, CRect(1, 0, 0, 1)));
  p.quickbarRow.AddElement(DockElement(&p.history, kPointBottomRight, {79, 24}, CRect(0, 0, 3, 3)));
  p.quickbarRow.AddElement(DockElement(&p.gift, kPointBottomLeft, {27, 24}, CRect(0, -3, 162, 3)));
  p.viewFrame.put_size({372, 185});
  p.viewFrame.AddElement(DockElement(p.view.get(), kPointTopLeft, {}, CRect(1, 1, 0, 0), true, true));

  SetHostWindow(m_hWnd);
  (void)AddFrame(&p.headerFrame, DockData(kDockTop).get());
  (void)AddFrame(&p.rightPanel, DockData(kDockRight).get());
  (void)AddFrame(&p.toggleStrip, DockData(kDockRight).get());
  (void)AddFrame(&p.buttonRow, DockData(kDockBottom).get());
  (void)AddFrame(&p.inputFrame, DockData(kDockBottom).get());
  // Without a quick bar window the row is not docked, and the message view takes its space.
  if (p.quickBar && p.quickBar->m_hWnd) (void)AddFrame(&p.quickbarRow, DockData(kDockBottom).get());
  (void)AddFrame(&p.viewFrame, DockData(kDockFill).get());
}

// Does nothing without a bar window or a message view, so both must exist before the call.
void CChannelDlg::SetTeachingBar(CWnd* bar) {
  Parts& p = *m_parts;
  if (!bar || !bar->m_hWnd || !p.view) return;
  // The view is taken out and added again to change its top margin from 1 to 33, which leaves the
  // bar its row.
  p.viewFrame.DelElement(p.view->m_hWnd);
  p.viewFrame.AddElement(DockElement(bar, kPointTopLeft, {371, 33}, CRect(3, 1, 0, 0), true));
  p.viewFrame.AddElement(DockElement(p.view.get(), kPointTopLeft, {}, CRect(3, 33, 0, 0), true, true));
  (void)CLayoutPanel::Layout();
}

void CChannelDlg::OnResized() {
  Parts& p = *m_parts;
  // Each resize scrolls the view to its end, so the newest message stays in sight.
  if (QTextEdit* view = p.view ? p.view->textEdit() : nullptr)
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  (void)CLayoutPanel::Layout();
  // The layout before this gives the view frame the height that decides whether the input box gets
  // a height back. Only the input frame's height changes, and the second layout applies it.
  if (const auto restored = InputSplitter::RestoreInput(FrameRect(p.viewFrame).Height())) {
    SIZE input;
    p.inputFrame.get_size(input);
    input.cy = *restored;
    p.inputFrame.put_size(input);
    (void)CLayoutPanel::Layout();
  }
  ApplyMinTrackSize();
  for (CButtonEx* b : {&p.send, &p.close, &p.sendMode})
    if (b->m_hWnd) b->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CChannelDlg::ApplyMinTrackSize() {
  // Setting an unchanged minimum does nothing in Qt, so calling this on each resize does not start
  // another one.
  if (QWidget* w = widget()) {
    const SIZE minimum = MinTrackSize();
    w->setMinimumSize(int(minimum.cx), int(minimum.cy));
  }
}

void CChannelDlg::DrawWindow(CDC* dc) {
  if (AppUtil::QueryExitState()) return;
  CRect client;
  GetClientRect(&client);
  // The background goes first, as the header and the quickbar row are drawn over it.
  DrawBackImage(dc, client);
  drawHeader(dc);
  talkpane::DrawQuickbarRow(*dc, FrameRect(m_parts->quickbarRow), m_parts->quickbarMiddle);
}

void CChannelDlg::drawHeader(CDC* dc) {
  Parts& p = *m_parts;
  CFont font;
  (void)font.CreateFont(16, 0, 0, 0, 900, 0, 0, 0, 0, 0, 0, 0, 0, u"宋体"_s);
  const COLORREF oldColour = dc->SetTextColor(kHeaderTextColour);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CFont* oldFont = dc->SelectObject(&font);
  // Measured with the header font already selected; an earlier measurement would use another
  // font's widths.
  const CSize name = dc->GetTextExtent(p.groupName);
  const CSize topic = dc->GetTextExtent(p.topicLine);
  CRect client;
  GetClientRect(&client);
  p.nameRect = CRect(kNameOrigin.x, kNameOrigin.y, kNameOrigin.x + name.cx, kNameOrigin.y + name.cy);
  // In a client 745 wide, a name 100 wide spans 52 to 152. A topic 500 wide would end at 652 but
  // is held to 745 - 150 = 595, so it is marked truncated. When the name itself passes the limit,
  // the topic rectangle gets zero width instead of a negative one.
  const LONG topicRight = std::min<LONG>(p.nameRect.right + topic.cx, client.Width() - kTopicRightKeepOff);
  p.topicRect = CRect(p.nameRect.right, p.nameRect.top, std::max(p.nameRect.right, topicRight), p.nameRect.bottom);
  p.topicTruncated = p.nameRect.right + topic.cx > p.topicRect.right;
  dc->DrawText(p.groupName, p.nameRect, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX);
  dc->DrawText(p.topicLine, p.topicRect, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (p.topicToolTip.m_hWnd && !p.topicLine.isEmpty()) {
    // The tool is replaced on each paint, because both the topic and its rectangle may have
    // changed.
    p.topicToolTip.DelTool(this, kChannelTopicToolId);
    (void)p.topicToolTip.AddTool(this, p.topicLine.mid(3), &p.topicRect, kChannelTopicToolId);
  }
  // FALSE keeps the move from asking for another repaint in the middle of this one.
  if (p.topicLabel.m_hWnd) p.topicLabel.MoveWindow(p.topicRect, FALSE);
  // The local font must leave the device context before it is destroyed at the end of the method.
  dc->SelectObject(oldFont);
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldColour);
}

// Takes the point in client coordinates and returns true when the message must not go further.
bool CChannelDlg::onNonClientMouse(UINT message, CPoint point) {
  Parts& p = *m_parts;
  // A double click on the group name does nothing; elsewhere it maximises or restores.
  if (message == WM_NCLBUTTONDBLCLK) return p.nameRect.PtInRect(point) != FALSE;
  // The toggle button shows only while the pointer is over its strip.
  if (message == WM_MOUSEMOVE && p.panelToggle.m_hWnd)
    p.panelToggle.ShowWindow(FrameRect(p.toggleStrip).PtInRect(point) ? SW_SHOW : SW_HIDE);
  const BYTE code = HeaderMouseCode(message, point, p.nameRect, p.topicRect);
  // The session hears of the header event before the splitter is tried, whether or not the message
  // is then consumed.
  if (code != kHeaderMouseNone) SendHeaderMouse(Services(), p.key, p.kind, code);
  if (SplitterMouse(p.splitter, message, point, {p.quickbarRow, p.inputFrame, p.viewFrame}, *this, *this)) return true;
  // A press outside the splitter closes the stock popup and goes on to move the window.
  if (message == WM_NCLBUTTONDOWN) {
    p.stockPopup.Cancel();
    return false;
  }
  // Of what is left, only a right-button release with a header code is consumed; other messages go
  // on to the default handling.
  return message == WM_NCRBUTTONUP && code != kHeaderMouseNone;
}
