// For a WindowProc that lets its base class handle a message first and then takes a step of
// its own, answering with the base's result:
//   case WM_SIZE:
//     return port::ui::AfterBase(CBaseDlg::WindowProc(message, wParam, lParam), [&] { layout(); });
// The base's handling runs as the argument is evaluated, so the step always comes after it.
#pragma once

#include "port/types.h"

namespace port::ui {

template <typename Step>
LRESULT AfterBase(LRESULT baseResult, Step&& step) {
  step();
  return baseResult;
}

}  // namespace port::ui
