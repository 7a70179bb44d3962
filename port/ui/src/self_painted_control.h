// The messages every control that paints all of its client area answers alike.
#pragma once

#include <optional>

#include <QWidget>

#include "port/ui/wnd.h"

namespace port::ui {

// WM_CREATE gives the control's widget `focus` before the default creation, WM_ERASEBKGND
// erases nothing (the paint covers the client area) and WM_PAINT calls `paint` with the
// device context. Empty for any other message.
template <class Paint>
std::optional<LRESULT> AnswerSelfPaintedMessage(CWnd& control, Qt::FocusPolicy focus, UINT message, WPARAM wParam,
                                                LPARAM lParam, Paint paint) {
  switch (message) {
    case WM_CREATE:
      control.Widget()->setFocusPolicy(focus);
      return control.CWnd::WindowProc(message, wParam, lParam);
    case WM_ERASEBKGND:
      return TRUE;
    case WM_PAINT:
      paint(reinterpret_cast<CDC*>(wParam));
      return 0;
    default:
      return std::nullopt;
  }
}

}  // namespace port::ui
