/*
 * Runs the notice window: a text view with a link and a close button, which slides up at the lower
 * right of the primary work area. OnInitDialog creates the controls that Fill and LayoutControls
 * work on. StartSlide sets a timer whose ticks WindowProc hands to OnSlideTick. The close button
 * asks the tip manager to close the pop-up by the id and show type given to Fill, so these must be
 * the pair the manager recorded.
 */
#include "notices/pop_up_wnd.h"

#include <QGuiApplication>
#include <QScreen>

#include "interfaces/notices.h"
#include "lookkit/url_open.h"
#include "port/ui/richedit.h"

using namespace Qt::StringLiterals;

namespace sundrix::notices {

namespace {

constexpr int kPromptWidth = 237;
constexpr int kPromptHeight = 157;
// Leaves 242 - 237 = 5 pixels free to the right of the prompt.
constexpr int kPromptRight = 242;  // from the right edge of the work area to the left edge
constexpr int kSlideStep = 4;
// One more than the height, so the prompt ends one pixel above the bottom of the work area.
constexpr int kSlideEnd = 158;

QRect PrimaryWorkArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

// For a work area of 1920 by 1040 at the origin, slidOut 158 gives x = 1678 and y = 882.
QRect PromptPlace(const QRect& workArea, int slidOut) {
  return {workArea.x() + workArea.width() - kPromptRight, workArea.y() + workArea.height() - slidOut, kPromptWidth,
          kPromptHeight};
}

CPopUpWnd::CPopUpWnd(ServiceSource services) : CCommonDlg(kPopUpTemplate), m_services(std::move(services)) {
  m_templateSize = CSize(362, 186);
  m_view.SetServiceSource(m_services);
}

// Destroyed while this class's members still exist, because messages sent during destruction can
// reach WindowProc.
CPopUpWnd::~CPopUpWnd() { DestroyWindow(); }

BOOL CPopUpWnd::OnInitDialog() {
  CCommonDlg::OnInitDialog();
  m_view.Create(WS_VISIBLE, RECT{30, 40, 332, 120}, this, kIdTipText);
  m_linkButton.Create(u"查看"_s, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{0, 0, 70, 24}, this, kIdTipLink);
  m_closeButton.Create(u"关闭"_s, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{0, 0, 70, 24}, this, kIdTipClose);
  return TRUE;
}

void CPopUpWnd::Fill(DWORD msgId, BYTE showType, const QString& title, const QString& text, const QString& link) {
  m_msgId = msgId;
  m_showType = showType;
  m_link = link;
  SetCaption(title, TRUE);
  m_view.AppendText(text);
  m_linkButton.EnableWindow(!link.isEmpty());
}

void CPopUpWnd::LayoutControls() {
  m_linkButton.SetDefaultBitmaps();
  m_closeButton.SetDefaultBitmaps();
  m_view.SetBackgroundColor(kTipBackground);
  m_view.ShowVerticalScrollBar(false);
  CRect client;
  GetClientRect(&client);
  m_view.MoveWindow(client.left + 30, client.top + 40, client.Width() - 60, 80);
  // 77 is the button's width of 70 plus a margin of 7; the 74 below is the width plus a gap of 4.
  const int closeX = client.right - 77;
  const int buttonsY = client.bottom - 29;
  m_closeButton.MoveWindow(closeX, buttonsY, 70, 24);
  m_linkButton.MoveWindow(closeX - 74, buttonsY, 70, 24);
}

void CPopUpWnd::StartSlide() {
  m_slidOut = 0;
  SetTimer(kSlideTimer, 20);
}

void CPopUpWnd::OnSlideTick() {
  if (m_slidOut > kSlideEnd - 1) {
    KillTimer(kSlideTimer);
    return;
  }
  // 39 ticks reach 156, the fortieth is capped at 158, and the next one stops the timer.
  m_slidOut = std::min(m_slidOut + kSlideStep, kSlideEnd);
  const QRect place = PromptPlace(PrimaryWorkArea(), m_slidOut);
  MoveWindow(place.x(), place.y(), place.width(), place.height(), TRUE);
}

void CPopUpWnd::OnLinkClicked() {
  // Only web addresses are opened; the window closes itself a little later either way.
  (void)lookkit::OpenUrl(m_link);
  SetTimer(kCloseTimer, 3000);
}

void CPopUpWnd::CloseDialog() {
  if (const auto tips = FindService<IPopTipMgr>(m_services)) (void)tips->ClosePopTip(m_msgId, m_showType);
}

void CPopUpWnd::DrawBackImage(CDC* pDC, CRect rc) {
  if (pDC) pDC->FillSolidRect(rc, kTipBackground);
}

LRESULT CPopUpWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Handlers can re-enter this method, so the depth counts the calls in progress. Cases must break
  // rather than return, or the decrement at the end is skipped.
  ++m_dispatchDepth;
  LRESULT result = 0;
  bool handled = true;
  switch (message) {
    case WM_TIMER:
      if (wParam == kSlideTimer) {
        OnSlideTick();
      } else if (wParam == kCloseTimer) {
        // Stopped first so that the close is requested once; WM_CLOSE then re-enters this method
        // and falls through to the base class.
        KillTimer(kCloseTimer);
        SendMessage(WM_CLOSE);
      } else {
        handled = false;
      }
      break;
    case WM_COMMAND:
      if (HIWORD(DWORD(wParam)) == BN_CLICKED && LOWORD(DWORD(wParam)) == kIdTipLink) {
        OnLinkClicked();
      } else if (HIWORD(DWORD(wParam)) == BN_CLICKED && LOWORD(DWORD(wParam)) == kIdTipClose) {
        CloseDialog();
      } else {
        handled = false;
      }
      break;
    case WM_NOTIFY: {
      // Read as the common header first; only a matching id and EN_LINK show that lParam points to
      // a full ENLINK.
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header && header->idFrom == kIdTipText && header->code == EN_LINK)
        m_view.OnLinkNotify(*reinterpret_cast<const ENLINK*>(lParam));
      else
        handled = false;
      break;
    }
    default:
      handled = false;
      break;
  }
  if (!handled) result = CCommonDlg::WindowProc(message, wParam, lParam);
  --m_dispatchDepth;
  return result;
}

}  // namespace sundrix::notices
