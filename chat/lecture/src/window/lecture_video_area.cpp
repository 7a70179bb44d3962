// The lesson's video window, docked between the teaching bar and the message view while a
// voice room shows video; the video service makes it and may pop it out into its zoom window.
#include "window/lecture_video_area.h"

#include <algorithm>

#include <QTextEdit>

#include "interfaces/fauxcam.h"
#include "interfaces/homedeck_setting.h"
#include "kernel/contacts/contact_util.h"
#include "port/bstr.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "teachbar/teach_bar_wnd.h"
#include "teachbar/teach_tool_bar.h"
#include "window/channel_dlg_parts.h"
#include "window/channel_lecture.h"
#include "window/dock_frames.h"

namespace {

// The message view's top in the large layout is the bar height plus the video height, 33 + 397 =
// 430, so these measures have to change together.
constexpr int kBarHeight = 33;
constexpr int kVideoWidth = 371;
constexpr int kSmallVideoHeight = 269;
constexpr int kLargeVideoHeight = 397;
constexpr int kViewTopSmall = 301;
constexpr int kViewTopLarge = 430;
constexpr WORD kSmallWidthBelow = 395;
constexpr SIZE kLargeWindow{815, 700};

// The height of `view` that shows `lines` lines of its text inside its frame and margins.
int ViewHeightForLines(const QTextEdit& view, int lines) {
  // With 3 lines of 16, a frame of 1 and a margin of 4 this gives 48 + 2 * 5 = 58.
  return lines * view.fontMetrics().lineSpacing() + 2 * (view.frameWidth() + int(view.document()->documentMargin()));
}

}  // namespace

namespace talkpane {

LectureVideoArea::LectureVideoArea(CChannelDlg& window, CChannelDlg::Parts& parts, ChannelLecture& lecture)
    : m_window(window), m_parts(parts), m_lecture(lecture) {}

void LectureVideoArea::ShowVideoWindow(bool show) {
  if (CWnd* video = CWnd::FromHandle(m_lecture.videoWindow)) video->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Takes the bar, the video and the message view out of the frame and adds them back at the places
// for the mode, so a repeated call moves them instead of docking them twice. A mode other than 2
// gives the small layout. Without a view or a video window the frame stays as it was.
void LectureVideoArea::Layout(LONG mode) {
  CChannelDlg::Parts& p = m_parts;
  CWnd* video = CWnd::FromHandle(m_lecture.videoWindow);
  CTeachBarWnd* bar = m_lecture.bar;
  if (!p.view || !video) return;
  const bool large = mode == 2;
  if (bar && bar->m_hWnd) p.viewFrame.DelElement(bar->m_hWnd);
  p.viewFrame.DelElement(video->m_hWnd);
  p.viewFrame.DelElement(p.view->m_hWnd);
  if (bar && bar->m_hWnd)
    p.viewFrame.AddElement(DockElement(bar, kPointTopLeft, {kVideoWidth, kBarHeight}, CRect(3, 1, 0, 0), true));
  p.viewFrame.AddElement(DockElement(video, kPointTopLeft, {kVideoWidth, large ? kLargeVideoHeight : kSmallVideoHeight},
                                     CRect(3, kBarHeight, 0, 0)));
  p.viewFrame.AddElement(
      DockElement(p.view.get(), kPointTopLeft, {}, CRect(3, large ? kViewTopLarge : kViewTopSmall, 0, 0), true, true));
  (void)m_window.CLayoutPanel::Layout();
  if (bar && bar->m_hWnd) bar->Invalidate();
  // The minimum is the view's top plus the room for kReadableChatLines: if those lines need 60,
  // the large layout gives 430 + 60 = 490. It has to be set before ApplyMinTrackSize runs.
  if (const QTextEdit* text = p.view->GetTextEdit())
    p.videoViewFrameMinimum = (large ? kViewTopLarge : kViewTopSmall) + ViewHeightForLines(*text, kReadableChatLines);
  // Moving onto the own rectangle lays the whole window out again. The minimum size then grows a
  // window too low for a readable chat under the box, downwards from its corner.
  CRect place;
  m_window.GetWindowRect(&place);
  m_window.MoveWindow(place);
  m_window.ApplyMinTrackSize();
}

void LectureVideoArea::Open(const VideoRecord& record) {
  m_lecture.state.videoShown = true;
  const auto video = m_lecture.links.fauxcam();
  if (!video) return;
  HWND window = nullptr;
  (void)video->CreateVideoWnd(m_window.m_hWnd, &window, BStr(record.server).get(), record.port,
                              ContactUtil::GetSelfUin(m_window.Services()), record.teacher, record.group, record.room);
  m_lecture.videoWindow = window;
  if (!record.teacher) (void)video->SetSizeMode(record.videoOn, record.width, record.height);
  // A width of 394 gives mode 1 and 395 gives mode 2; the choice is also stored in the settings.
  const LONG mode = record.width < kSmallWidthBelow ? 1 : 2;
  if (const auto settings = m_lecture.links.setting()) (void)settings->SetVideoWindowSize(DWORD(mode));
  // Starts at 0, so a query that leaves it untouched counts as not zoomed. A zoomed video is not
  // docked here; only the tool bar's ids are brought up to date.
  LONG zoomed = 0;
  (void)video->IsZoomed(&zoomed);
  if (!zoomed) {
    Layout(mode);
    ShowVideoWindow(true);
  }
  if (CTeachToolBar* tool = m_lecture.bar ? m_lecture.bar->ToolBar() : nullptr) {
    tool->SetGroupId(record.group);
    tool->SetRoomId(record.room);
    tool->RedrawWindow();
  }
}

// Undocks the video and moves the message view up to just under the bar. With closeDevice the
// service also ends the video and the handle is dropped; without it the handle stays, so OnToggle
// or OnShown can dock the same window again.
void LectureVideoArea::Close(bool closeDevice) {
  CChannelDlg::Parts& p = m_parts;
  m_lecture.state.videoShown = false;
  p.videoViewFrameMinimum = 0;
  m_window.ApplyMinTrackSize();
  // Looked up before the handle is cleared: the video's element is removed by its window handle,
  // and the redocking at the end happens only if there was a video window.
  CWnd* video = CWnd::FromHandle(m_lecture.videoWindow);
  CTeachBarWnd* bar = m_lecture.bar;
  if (video) {
    if (bar && bar->m_hWnd) p.viewFrame.DelElement(bar->m_hWnd);
    p.viewFrame.DelElement(video->m_hWnd);
    if (p.view) p.viewFrame.DelElement(p.view->m_hWnd);
  }
  if (closeDevice) {
    if (const auto service = m_lecture.links.fauxcam()) (void)service->CloseVideo();
    m_lecture.videoWindow = nullptr;
  }
  if (!video || !p.view) return;
  if (bar && bar->m_hWnd)
    p.viewFrame.AddElement(DockElement(bar, kPointTopLeft, {kVideoWidth, kBarHeight}, CRect(3, 1, 0, 0), true));
  p.viewFrame.AddElement(DockElement(p.view.get(), kPointTopLeft, {}, CRect(3, kBarHeight, 0, 0), true, true));
  (void)m_window.CLayoutPanel::Layout();
}

// The branch follows videoShown, while videoWanted is flipped in both cases and kept for OnShown,
// which docks a returning video only if it is set.
void LectureVideoArea::OnToggle() {
  LectureState& s = m_lecture.state;
  s.videoWanted = !s.videoWanted;
  if (s.videoShown) {
    ShowVideoWindow(false);
    s.videoShown = false;
    Close(false);
    return;
  }
  s.videoShown = true;
  ShowVideoWindow(true);
  LONG mode = 1;
  if (const auto video = m_lecture.links.fauxcam()) (void)video->GetSizeMode(&mode);
  Layout(mode);
}

void LectureVideoArea::OnSizeMode(LONG mode) {
  if (!m_lecture.state.videoShown) return;
  Layout(mode);
  if (mode != 2) return;
  CRect place;
  m_window.GetWindowRect(&place);
  // Mode 2 enlarges the window only where it falls short, keeping its top left corner: 900 by 600
  // becomes 900 by 700, and 1000 by 800 is left alone.
  if (place.Width() >= kLargeWindow.cx && place.Height() >= kLargeWindow.cy) return;
  m_window.MoveWindow(place.left, place.top, std::max<int>(place.Width(), kLargeWindow.cx),
                      std::max<int>(place.Height(), kLargeWindow.cy));
}

void LectureVideoArea::OnShown(LONG mode) {
  LectureState& s = m_lecture.state;
  if (s.videoWanted) {
    Layout(mode);
    ShowVideoWindow(true);
    s.videoShown = true;
  } else {
    s.videoShown = false;
  }
  CTeachBarWnd* bar = m_lecture.bar;
  if (CTeachToolBar* tool = bar ? bar->ToolBar() : nullptr) tool->OnVideoRestored();
  if (bar && bar->m_hWnd) bar->Invalidate();
}

// The window leaves the frame before the service is asked to open its zoom window. videoWanted is
// not touched, so a later kMsgVideoShown docks the video again if it was wanted.
void LectureVideoArea::OnHidden() {
  ShowVideoWindow(false);
  Close(false);
  if (const auto video = m_lecture.links.fauxcam()) (void)video->OpenZoom();
  if (m_lecture.bar && m_lecture.bar->m_hWnd) m_lecture.bar->Invalidate();
}

bool LectureVideoArea::OnMessage(UINT message, WPARAM wParam) {
  switch (message) {
    case kMsgToggleVideo:
      OnToggle();
      return true;
    case kMsgVideoSizeMode:
      OnSizeMode(LONG(wParam));
      return true;
    case kMsgVideoShown:
      OnShown(LONG(wParam));
      return true;
    case kMsgVideoHidden:
      OnHidden();
      return true;
    default:
      return false;
  }
}

}  // namespace talkpane
