/*
 * Draws the strip and owns the tool bar inside it, which it makes while handling its own
 * WM_CREATE. Mode changes go through ShowBuiltToolBar, which builds the buttons, places the tool
 * bar and shows it; the other operations reach single buttons by id. m_colour holds the wanted
 * background, but Paint uses it only while the tool bar is expanded and docked, or absent. Detach
 * the tool bar's sinks before its window or object goes.
 */
#include "teachbar/teach_bar_wnd.h"

#include "lookkit/button_ex.h"
#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"
#include "module/talkpane_service.h"
#include "storage/config.h"
#include "teachbar/teach_bar_ids.h"
#include "teachbar/teach_tool_bar.h"

using namespace Qt::StringLiterals;
using namespace lecture::teachbar;

namespace {

// A COLORREF is laid out 0x00BBGGRR, so kPromoteColour 0xF62900 is red 0, green 41, blue 246: a
// blue, not a red.
constexpr COLORREF kQuietColour = 0xFCFBF4;
constexpr COLORREF kLessonColour = 0xF6F2E3;
constexpr COLORREF kPromoteColour = 0xF62900;
// Measured from the strip's right edge to the tool bar's left edge: a strip 600 wide puts the tool
// bar at x = 362.
constexpr int kToolBarRightGap = 238;
constexpr int kToolBarTop = 2;
constexpr int kPromoteIndent = 20;

}  // namespace

CTeachBarWnd::CTeachBarWnd() : CTeachBarWnd(ShippedTeachBarLinks(talkpane::PlatformService)) {}

CTeachBarWnd::CTeachBarWnd(TeachBarLinks links) : m_links(std::move(links)), m_colour(kQuietColour) {
  m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"宋体"_s);
}

// The tool bar goes first, while its parent window still exists.
CTeachBarWnd::~CTeachBarWnd() {
  DestroyToolBar();
  DestroyWindow();
}

BOOL CTeachBarWnd::Create(CWnd* parent, const RECT& rect) {
  return CreateEx(0, u"TeachBarWnd"_s, u"TeachBarWnd"_s, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent,
                  kTeachBarId);
}

void CTeachBarWnd::DestroyToolBar() {
  if (!m_toolBar) return;
  m_toolBar->DetachSinks();
  m_toolBar.reset();
}

void CTeachBarWnd::PlaceToolBar() {
  // WM_SIZE can arrive before the tool bar has a window, and after its creation failed.
  if (!m_toolBar || !m_toolBar->GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  m_toolBar->MoveWindow(client.right - kToolBarRightGap, client.top + kToolBarTop, CTeachToolBar::kWidth,
                        m_toolBar->LayoutHeight());
}

void CTeachBarWnd::RedrawNow() {
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

// The order matters: `build` sets the mode, the mode decides LayoutHeight, and PlaceToolBar
// applies that height before the tool bar becomes visible.
bool CTeachBarWnd::ShowBuiltToolBar(const std::function<void(CTeachToolBar&)>& build) {
  if (!m_toolBar) return false;
  m_colour = kLessonColour;
  build(*m_toolBar);
  PlaceToolBar();
  m_toolBar->ShowWindow(SW_SHOW);
  return true;
}

void CTeachBarWnd::ShowJoinMode() {
  if (!ShowBuiltToolBar([](CTeachToolBar& bar) { bar.BuildJoinMode(); })) return;
  // ShowBuiltToolBar has just set the lesson colour; join mode puts the quiet one back before
  // painting.
  m_colour = kQuietColour;
  RedrawNow();
}

void CTeachBarWnd::ShowListenerMode(bool askingDisabled) {
  if (ShowBuiltToolBar([askingDisabled](CTeachToolBar& bar) { bar.BuildListenerMode(askingDisabled); })) Invalidate();
}

void CTeachBarWnd::ShowTeacherMode(bool showExit) {
  if (ShowBuiltToolBar([showExit](CTeachToolBar& bar) { bar.BuildTeacherMode(showExit); })) Invalidate();
}

void CTeachBarWnd::ShowToolBar(int command) {
  if (!m_toolBar) return;
  m_toolBar->ShowWindow(command);
  // Any command, SW_SHOW included, returns the strip to the quiet colour.
  m_colour = kQuietColour;
  if (m_hWnd) RedrawWindow();
}

void CTeachBarWnd::EnableExitButton(bool enable) {
  if (!m_toolBar) return;
  if (CButtonEx* exit = m_toolBar->Button(kExitButton)) exit->EnableWindow(enable);
}

void CTeachBarWnd::EnableVideoButton(bool enable) {
  if (!m_toolBar) return;
  if (CButtonEx* video = m_toolBar->Button(kVideoButton)) {
    video->EnableWindow(enable);
    video->RedrawWindow();
  }
}

void CTeachBarWnd::SetAskTip(const QString& text) {
  if (!m_toolBar) return;
  if (CButtonEx* ask = m_toolBar->Button(kAskButton)) ask->SetToolTip(text);
}

void CTeachBarWnd::SetGroupId(DWORD group) {
  if (!m_toolBar) return;
  // The id is stored first because IsGroupManager looks the role up in that group.
  m_toolBar->SetGroupId(group);
  if (m_toolBar->Mode() != TeachMode::Listener || !m_toolBar->IsGroupManager() || m_toolBar->TeacherUin()) return;
  if (CButtonEx* takeOver = m_toolBar->Button(kTakeOverButton)) takeOver->EnableWindow(TRUE);
}

LRESULT CTeachBarWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      m_toolBar = std::make_unique<CTeachToolBar>(m_links);
      // A tool bar without a window is dropped at once; the strip itself is still created and
      // works without it.
      if (!m_toolBar->CreateToolBar(this)) DestroyToolBar();
      break;
    case WM_DESTROY:
      // The tool bar's window goes with this one; its events stop now.
      if (m_toolBar) m_toolBar->DetachSinks();
      break;
    case WM_SIZE:
      PlaceToolBar();
      break;
    case WM_ERASEBKGND:
      // wParam carries a CDC pointer here, not a raw HDC. Returning 1 tells Windows that the
      // background is done.
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) Paint(dc);
      return 1;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CTeachBarWnd::Paint(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  // A shrunk or popped-out tool bar forces the quiet colour without changing m_colour, so the
  // lesson colour returns by itself afterwards.
  const bool lessonColour = !m_toolBar || (m_toolBar->IsExpanded() && !m_toolBar->IsPoppedOut());
  dc->FillSolidRect(client, lessonColour ? m_colour : kQuietColour);
  DrawPicture(lookkit::SkinPath(u"Chat\\Teach\\infoflag.png"_s), dc, 2, 8, 17, 16);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kPromoteColour);
  CFont* previous = dc->SelectObject(&m_font);
  CRect text = client;
  text.left += kPromoteIndent;
  (void)dc->DrawText(DOR::LoadStringW(u"DefaultChannelPromote"_s), &text,
                     DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
  dc->SelectObject(previous);
}
