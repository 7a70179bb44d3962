#include "manager/window_front.h"

#include <QWidget>

#include "port/ui/wnd.h"

namespace homedeck {

void BringToForeground(CWnd* window) {
  if (QWidget* widget = window ? window->widget() : nullptr) {
    widget->raise();
    widget->activateWindow();
  }
}

void BringToTop(CWnd* window) {
  if (window && window->widget()) (void)window->SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void Restore(CWnd* window) {
  if (window && window->widget()) (void)window->ShowWindow(SW_RESTORE);
}

}  // namespace homedeck
