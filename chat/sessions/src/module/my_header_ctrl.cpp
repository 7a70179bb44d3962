/*
 * Overrides the header's erasing, painting, clicking and pointer handling, and passes other
 * messages to the base class.
 */
#include "module/my_header_ctrl.h"

#include "port/ui/after_base.h"
#include "port/ui/gdi.h"
#include "port/ui/winuser.h"

LRESULT CMyHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Painting fills the whole client area, so erasing first would only flicker.
    case WM_ERASEBKGND:
      return TRUE;
    case WM_PAINT:
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) {
        RECT client;
        GetClientRect(&client);
        dc->FillSolidRect(client, kFace);
      }
      return 0;
    case WM_LBUTTONDOWN:
      return 0;
    case WM_MOUSEMOVE:
      // The base class runs first, so the hand is set last.
      return port::ui::AfterBase(CHeaderCtrl::WindowProc(message, wParam, lParam), [&] {
        const int x = GET_X_LPARAM(lParam);
        const int y = GET_Y_LPARAM(lParam);
        // Right and bottom are exclusive: x runs from 85 to 159.
        if (x >= kHandArea.left && x < kHandArea.right && y >= kHandArea.top && y < kHandArea.bottom)
          (void)SetCursor(LoadCursor(nullptr, IDC_HAND));
      });
    default:
      return CHeaderCtrl::WindowProc(message, wParam, lParam);
  }
}
