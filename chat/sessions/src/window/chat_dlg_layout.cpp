// The chat window's frame: docked layout, side panel, notice strip, size limits, skin and
// background, and the input splitter.
#include <QScrollBar>
#include <QTextEdit>
#include <QWidget>

#include "interfaces/chat_session.h"
#include "lookkit/drawing.h"
#include "shared/base_data.h"
#include "sidebar/chat_side_bar.h"
#include "sundrix/app_util.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "toolbars/input_quick_bar.h"
#include "window/chat_dlg.h"
#include "window/chat_dlg_parts.h"
#include "window/chat_window_look.h"
#include "window/dock_frames.h"

using namespace Qt::StringLiterals;

namespace {

using talkpane::DockData;
using talkpane::kDockBottom;
using talkpane::kDockFill;
using talkpane::kDockRight;
using talkpane::kDockTop;
constexpr BYTE kTopLeft = talkpane::kPointTopLeft;
constexpr BYTE kBottomRight = talkpane::kPointBottomRight;

using talkpane::DockElement;

// Used both by buildFrames and by hideNoticeStrip, so that the view returns to exactly its first
// margins when a notice goes.
CIFrame viewAlone(CWnd* view) { return DockElement(view, kTopLeft, {}, CRect(1, 1, 0, 0), true, true); }

}  // namespace

void CChatDlg::buildFrames() {
  // Fills each frame with its controls first and docks the frames afterwards. The controls must
  // exist by then; only the quick bar is checked for a window.
  Parts& p = *m_parts;
  const bool discussion = p.kind == kChatSessionDiscussion;
  p.topRow.put_size({531, 20});
  p.topRow.AddElement(DockElement(&p.topicLabel, kTopLeft, {0, 20}, {}, true));
  p.headerFrame.put_size({120, 63});
  p.sidePanel.put_size(discussion ? SIZE{260, 380} : SIZE{146, 376});
  p.sidePanel.put_margin(discussion ? CRect(1, 1, 2, 0) : CRect(0, 0, 1, 1));
  // The panel starts hidden and has no content yet: CreateSideBar adds the bar, and ShowSidePanel
  // reveals the frame.
  p.sidePanel.put_hidden(TRUE);
  talkpane::BuildToggleStrip(p.toggleStrip, &p.sideToggle);
  talkpane::BuildButtonRow(p.buttonRow, &p.sendMode, &p.send, &p.close);
  p.inputFrame.put_size({392, 90});
  p.inputFrame.AddElement(DockElement(p.input.get(), kTopLeft, {}, CRect(2, 0, 0, 0), true, true));
  p.quickbarRow.put_size({392, 30});
  p.quickbarRow.put_margin(CRect(2, 0, 0, 0));
  // Without a live quick bar the row still gets its history button.
  if (p.quickBar && p.quickBar->m_hWnd)
    p.quickbarRow.AddElement(
        DockElement(p.quickBar.get(), kTopLeft, {p.kind == kChatSessionTemp ? 180 : 140, 28}, CRect(1, 0, 0, 1)));
  p.quickbarRow.AddElement(DockElement(&p.history, kBottomRight, {79, 24}, CRect(0, 0, 3, 3)));
  p.viewFrame.put_size({372, 185});
  p.viewFrame.AddElement(viewAlone(p.view.get()));

  // The view takes the room that the docked frames leave, so it is added last. A new docked frame
  // belongs before it.
  SetHostWindow(m_hWnd);
  (void)AddFrame(&p.topRow, DockData(kDockTop).get());
  (void)AddFrame(&p.headerFrame, DockData(kDockTop).get());
  (void)AddFrame(&p.sidePanel, DockData(kDockRight).get());
  (void)AddFrame(&p.toggleStrip, DockData(kDockRight).get());
  (void)AddFrame(&p.buttonRow, DockData(kDockBottom).get());
  (void)AddFrame(&p.inputFrame, DockData(kDockBottom).get());
  (void)AddFrame(&p.quickbarRow, DockData(kDockBottom).get());
  (void)AddFrame(&p.viewFrame, DockData(kDockFill).get());
}

void CChatDlg::OnResized() {
  Parts& p = *m_parts;
  // Each resize scrolls the messages to the end, so the newest one stays in sight.
  if (QTextEdit* view = p.view ? p.view->textEdit() : nullptr)
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  (void)CLayoutPanel::Layout();
  // A view squeezed below 20 pixels gets its room back from the input box.
  if (const auto restored = talkpane::InputSplitter::RestoreInput(talkpane::FrameRect(p.viewFrame).Height())) {
    SIZE input;
    p.inputFrame.get_size(input);
    // A second layout runs only when the height really changes. The new size has no effect on the
    // screen until Layout is called again.
    if (input.cy != *restored) {
      input.cy = *restored;
      p.inputFrame.put_size(input);
      (void)CLayoutPanel::Layout();
    }
  }
}

void CChatDlg::layoutLocked() {
  QWidget* w = widget();
  // Holds back painting while the children move, so that half-finished positions do not flicker.
  // Every path must switch the updates on again, or the window stays frozen.
  if (w) w->setUpdatesEnabled(false);
  (void)CLayoutPanel::Layout();
  if (w) w->setUpdatesEnabled(true);
}

bool CChatDlg::SidePanelHidden() const {
  // An answer that is not filled in counts as hidden.
  BOOL hidden = TRUE;
  m_parts->sidePanel.get_hidden(hidden);
  return hidden;
}

SIZE CChatDlg::MinTrackSize() const {
  const CChatSideBar* bar = m_parts->sideBar.get();
  // The record page is the one page that needs the wide window.
  const CWnd* records = bar && bar->m_hWnd ? bar->Page(talkpane::kSidePageRecords) : nullptr;
  if (records && records->m_hWnd) return {talkpane::kChatMinWidthWithRecords, talkpane::kChatMinHeight};
  // Temporary sessions share the buddy width; only discussions have one of their own.
  return {m_parts->kind == kChatSessionDiscussion ? talkpane::kChatMinWidthDiscussion : talkpane::kChatMinWidthBuddy,
          talkpane::kChatMinHeight};
}

void CChatDlg::applyMinTrackSize() {
  // The limit is the user's: it holds from the first press on a frame edge, so that the
  // sessions still place windows smaller than it.
  if (!m_parts->userResizes) return;
  if (QWidget* w = widget()) {
    const SIZE size = MinTrackSize();
    w->setMinimumSize(int(size.cx), int(size.cy));
  }
}

// The picture shows what the next press does: while the panel is shown, the button carries the
// hide images.
void CChatDlg::SetSideToggleImages(bool shown) {
  CButtonEx& toggle = m_parts->sideToggle;
  if (shown)
    toggle.SetBitmaps(lookkit::SkinPath(u"Chat\\hide_h.bmp"_s), lookkit::SkinPath(u"Chat\\hide_h.bmp"_s),
                      lookkit::SkinPath(u"Chat\\hide_d.bmp"_s));
  else
    toggle.SetBitmaps(lookkit::SkinPath(u"Chat\\show_h.bmp"_s), lookkit::SkinPath(u"Chat\\show_h.bmp"_s),
                      lookkit::SkinPath(u"Chat\\show_d.bmp"_s));
}

void CChatDlg::onToggleSidePanel() {
  Parts& p = *m_parts;
  if (SidePanelHidden()) {
    p.sidePanelShown = true;
    SetSideToggleImages(true);
    ShowSidePanel();
  } else {
    // Flag, button pictures, bar window and frame are four separate states, and they must change
    // together.
    p.sidePanelShown = false;
    SetSideToggleImages(false);
    HideSidePanel();
    // HideSidePanel hides only the bar's window. The frame must be hidden as well, because it
    // keeps its room in the layout and SidePanelHidden asks the frame.
    p.sidePanel.put_hidden(TRUE);
  }
  layoutLocked();
  Invalidate();
}

void CChatDlg::CreateSideBar() {
  Parts& p = *m_parts;
  // A live bar is kept, so a repeated request does not lose its open pages. A bar whose window is
  // gone is replaced.
  if (p.sideBar && p.sideBar->m_hWnd) return;
  p.sideBar = std::make_unique<CChatSideBar>();
  // After a failure the object exists without a window, which is why the other methods test both
  // the pointer and m_hWnd.
  if (!p.sideBar->Create(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(), this, talkpane::kChatSideBarId)) return;
  p.sideBar->SetWindowText(u"SideBar"_s);
  p.sideBar->SetSession(p.key, p.kind);
  p.sideBar->PrepareBackground();
  p.sidePanel.AddElement(DockElement(p.sideBar.get(), kTopLeft, {146, 376}, CRect(0, 0, 0, 1), true, true));
}

void CChatDlg::ShowSidePanel() {
  Parts& p = *m_parts;
  // The first time, the session is asked for the bar. The test is repeated right after the call,
  // so the bar must have been created by the time sendControl returns.
  if (!p.sideBar || !p.sideBar->m_hWnd) {
    (void)sendControl(kChatEventControl, 2005, false);
    // The session answers by creating the bar; without it the panel stays hidden.
    if (!p.sideBar || !p.sideBar->m_hWnd) return;
  } else {
    p.sideBar->ShowWindow(SW_SHOW);
  }
  // Reached only with a live bar, so an empty panel is never revealed.
  p.sidePanel.put_hidden(FALSE);
  layoutLocked();
}

void CChatDlg::HideSidePanel() {
  if (m_parts->sideBar && m_parts->sideBar->m_hWnd) m_parts->sideBar->ShowWindow(SW_HIDE);
}

// Passes a change of the bar's width on to the panel frame and the whole window, so that the
// message view keeps its width. The callers must have checked that the bar exists.
void CChatDlg::resizeForSideBar(int oldWidth) {
  Parts& p = *m_parts;
  const int width = p.sideBar->Width();
  SIZE size;
  p.sidePanel.get_size(size);
  size.cx = width;
  p.sidePanel.put_size(size);
  // Comes before the move: closing the record page lowers the limit, and the old one would stop
  // the window from shrinking.
  applyMinTrackSize();
  CRect window;
  GetWindowRect(&window);
  // Grows or shrinks at the right edge. With a panel going from 146 to 400, a window of 600
  // becomes 854; on closing, the difference is negative and it returns to 600.
  MoveWindow(window.left, window.top, window.Width() + (width - oldWidth), window.Height());
  (void)CLayoutPanel::Layout();
}

void CChatDlg::OpenSidePage(UINT pageId) {
  Parts& p = *m_parts;
  if (SidePanelHidden()) {
    SetSideToggleImages(true);
    ShowSidePanel();
  }
  // ShowSidePanel may have failed to get a bar, so this is tested again before any page is opened.
  if (!p.sideBar || !p.sideBar->m_hWnd) return;
  SIZE before;
  // The frame still has the width the window was last sized for; resizeForSideBar needs it to work
  // out the difference.
  p.sidePanel.get_size(before);
  p.sideBar->OpenPage(pageId);
  p.sideBar->ShowWindow(SW_SHOW);
  resizeForSideBar(int(before.cx));
}

void CChatDlg::CloseSidePage(UINT pageId) {
  Parts& p = *m_parts;
  if (!p.sideBar || !p.sideBar->m_hWnd) return;
  SIZE before;
  p.sidePanel.get_size(before);
  // Only the page is closed. The panel stays visible, and the window follows the width that is
  // left.
  p.sideBar->ClosePage(pageId);
  resizeForSideBar(int(before.cx));
}

// Returns the strip's id once a notice is up, and 0 when it was hidden, there was no notice or the
// strip could not be created.
int CChatDlg::ShowNoticeStrip(IBaseData* notice, BOOL show) {
  Parts& p = *m_parts;
  if (!show) {
    SendMessage(talkpane::kMsgNoticeStripEnded, 0, 0);
    return 0;
  }
  if (!notice) return 0;
  // Each notice gets a fresh strip, so a pending lifetime goes with the old one.
  if (p.noticeStrip) p.viewFrame.DelElement(p.noticeStrip->m_hWnd);
  p.noticeStrip = std::make_unique<CBlueBar>();
  CRect view;
  if (p.view && p.view->m_hWnd) {
    p.view->GetWindowRect(&view);
    ScreenToClient(&view);
  }
  if (!p.noticeStrip->Create(CRect(view.left, view.top, view.right, view.top + talkpane::kNoticeStripHeight), this))
    return 0;
  p.noticeStrip->ShowNotice(notice);
  // The view is taken out and added again behind the strip, now with a top margin of 22 in place
  // of 1, which leaves room for the strip.
  p.viewFrame.DelElement(p.view->m_hWnd);
  p.viewFrame.AddElement(
      DockElement(p.noticeStrip.get(), kTopLeft, {371, talkpane::kNoticeStripHeight}, CRect(3, 2, 0, 0), true));
  p.viewFrame.AddElement(DockElement(p.view.get(), kTopLeft, {}, CRect(3, 22, 0, 0), true, true));
  (void)CLayoutPanel::Layout();
  return int(talkpane::kNoticeStripId);
}

void CChatDlg::hideNoticeStrip() {
  Parts& p = *m_parts;
  // A strip that is already hidden ends the call here. It was taken out of the frame the first
  // time, and going on would rebuild the view's element for nothing.
  if (!p.noticeStrip || !p.noticeStrip->m_hWnd || !p.noticeStrip->IsWindowVisible()) return;
  p.viewFrame.DelElement(p.noticeStrip->m_hWnd);
  p.viewFrame.DelElement(p.view->m_hWnd);
  // The strip is only hidden; the object stays until the next notice replaces it.
  p.noticeStrip->ShowWindow(SW_HIDE);
  p.viewFrame.AddElement(viewAlone(p.view.get()));
  (void)CLayoutPanel::Layout();
}

void CChatDlg::SetBitMapPath(QString folder) {
  CBaseDlg::SetBitMapPath(folder);
  Parts& p = *m_parts;
  // The names are appended directly, so the folder must end with a separator.
  SetImage(p.rightTopShort, folder + u"righttop_short.bmp"_s);
  SetImage(p.rightBottomShort, folder + u"rightbottom_short.bmp"_s);
  SetImage(p.rightShort, folder + u"right_short.bmp"_s);
  SetImage(p.splitStrip, folder + u"Split_Bk.bmp"_s);
}

void CChatDlg::DrawBackImage(CDC* dc, CRect rect) {
  CBaseDlg::DrawBackImage(dc, rect);
  Parts& p = *m_parts;
  // Asks the frame, while the split strip further down goes by the sidePanelShown flag; the two
  // can differ when OpenSidePage revealed the panel.
  const bool panel = !SidePanelHidden();
  if (!panel && !p.rightShort.IsNull()) {
    // The collapsed right edge replaces the panel's.
    const int top = p.rightTopShort.IsNull() ? 0 : p.rightTopShort.Height();
    // A missing corner counts as height 0 and the middle piece fills its place. With a height of
    // 500 and corners of 30 and 40, the middle gets 430.
    const int bottom = p.rightBottomShort.IsNull() ? 0 : p.rightBottomShort.Height();
    const auto draw = [dc](const CBitmap& b, LONG x, LONG y, LONG w, LONG h) {
      if (!b.IsNull() && w > 0 && h > 0) dc->DrawBitmap(RECT{x, y, x + w, y + h}, b);
    };
    draw(p.rightTopShort, rect.right - p.rightTopShort.Width(), rect.top, p.rightTopShort.Width(), top);
    draw(p.rightShort, rect.right - p.rightShort.Width(), rect.top + top, p.rightShort.Width(),
         rect.Height() - top - bottom);
    draw(p.rightBottomShort, rect.right - p.rightBottomShort.Width(), rect.bottom - bottom, p.rightBottomShort.Width(),
         bottom);
  }
  if (p.splitStrip.IsNull()) return;
  const int top = talkpane::kChatHeaderHeight;
  const int height = rect.Height() - 84;
  // A window of 84 pixels or less has no room for the strip.
  if (height <= 0) return;
  // With the panel flagged as shown, the strip starts at the view's right edge and so follows the
  // layout.
  if (p.sidePanelShown && p.view && p.view->m_hWnd) {
    CRect view;
    p.view->GetWindowRect(&view);
    ScreenToClient(&view);
    dc->DrawBitmap(RECT{view.right, top, view.right + 7, top + height}, p.splitStrip);
  } else {
    // Otherwise it is placed from the right edge: with rect.right at 600 and no panel it covers
    // 593 to 600.
    const LONG x = rect.right - (panel ? 9 : 7);
    // Only the first 5 columns of the picture are used, stretched to a width of 7.
    dc->DrawBitmap(RECT{x, top, x + 7, top + height}, p.splitStrip, RECT{0, 0, 5, p.splitStrip.Height()});
  }
}

void CChatDlg::DrawWindow(CDC* dc) {
  // Nothing is painted once the program is shutting down.
  if (AppUtil::QueryExitState()) return;
  CRect client;
  GetClientRect(&client);
  // The background comes first, because the header and the quick bar row are drawn on top of it.
  DrawBackImage(dc, client);
  drawHeader(dc);
  talkpane::DrawQuickbarRow(*dc, talkpane::FrameRect(m_parts->quickbarRow), m_parts->quickbarMiddle);
}

bool CChatDlg::onSplitterMouse(UINT message, CPoint point) {
  Parts& p = *m_parts;
  if (talkpane::SplitterMouse(p.splitter, message, point, {p.quickbarRow, p.inputFrame, p.viewFrame}, *this, *this))
    return true;
  // A press on the frame or title bar that the splitter did not take closes the stock popup. The
  // result stays false, so the message is still handled as usual.
  if (message == WM_NCLBUTTONDOWN) clearStockPopup();
  return false;
}
