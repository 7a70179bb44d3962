/*
 * Raises or restores a window through its CWnd; null pointers are ignored, and the z-order and
 * restore calls also need an existing widget.
 */
#include "manager/window_front.h"

#include "port/ui/window_front.h"
#include "port/ui/wnd.h"

namespace homedeck {

void BringToForeground(CWnd* window) {
  if (window) port::ui::BringToFront(*window);
}

void BringToTop(CWnd* window) {
  if (window && window->Widget()) (void)window->SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void Restore(CWnd* window) {
  if (window && window->Widget()) (void)window->ShowWindow(SW_RESTORE);
}

}  // namespace homedeck
