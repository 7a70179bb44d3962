/*
 * Shows the product version in a small window that stays above the others. ShowBox builds the
 * window and its text only while there is no handle, and raises it on each call.
 */
#include "about/about_dlg.h"

#include "kernel/version.h"
#include "port/ui/winuser.h"

using namespace Qt::StringLiterals;

namespace notibar {

namespace {

// Inside the margins the version text gets 228 by 58.
constexpr int kBoxWidth = 260, kBoxHeight = 90;
constexpr int kMargin = 16;

}  // namespace

void CAboutDlg::ShowBox() {
  if (!m_hWnd) {
    if (!CreateEx(WS_EX_TOOLWINDOW, u"CAboutDlg"_s, u"关于"_s, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                  RECT{200, 200, 200 + kBoxWidth, 200 + kBoxHeight}, nullptr, kAboutBoxId))
      return;
    // The version line is hidden while its text is set, then shown with it.
    m_version.Create(QString(), WS_CHILD, RECT{kMargin, kMargin, kBoxWidth - kMargin, kBoxHeight - kMargin}, this,
                     kAboutVersionId);
    m_version.SetWindowText(Version::GetProductVersionText());
    m_version.ShowWindow(SW_SHOW);
  }
  // The zeros are ignored because of the no-move and no-size flags; the box appears without taking
  // the focus.
  SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

LRESULT CAboutDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    DestroyWindow();
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace notibar
