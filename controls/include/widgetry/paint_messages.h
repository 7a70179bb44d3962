// Answers to the paint messages that many controls handle the same way. A window procedure
// asks first and goes on with any other message:
//   if (const auto answer = widgetry::AnswerPaintMessages(message, wParam, [this](CDC* dc) { Paint(dc); }))
//     return *answer;
#pragma once

#include <optional>

#include "port/ui/gdi.h"
#include "port/ui/winuser.h"
#include "port/ui/wnd.h"

namespace widgetry {

// A control that draws its whole client area itself: WM_PAINT hands the paint device context
// to `paint`, WM_ERASEBKGND erases nothing (the paint covers it all).
template <typename Paint>
std::optional<LRESULT> AnswerPaintMessages(UINT message, WPARAM wParam, Paint&& paint) {
  if (message == WM_ERASEBKGND) return TRUE;
  if (message != WM_PAINT) return std::nullopt;
  if (auto* dc = reinterpret_cast<CDC*>(wParam)) paint(dc);
  return 0;
}

// A control whose background is one colour: WM_ERASEBKGND fills the whole client area with it.
inline std::optional<LRESULT> AnswerEraseWith(CWnd& window, UINT message, WPARAM wParam, COLORREF colour) {
  if (message != WM_ERASEBKGND) return std::nullopt;
  if (auto* dc = reinterpret_cast<CDC*>(wParam)) {
    CRect client;
    window.GetClientRect(&client);
    dc->FillSolidRect(client, colour);
  }
  return TRUE;
}

}  // namespace widgetry
