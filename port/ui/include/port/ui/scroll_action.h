// A Qt scroll bar standing in for a window's own bar: its slider actions reach the window as
// the WM_VSCROLL a window bar sends, so the window scrolls by messages whichever bar moved.
#pragma once

#include <optional>

#include "port/types.h"
#include "port/visibility.h"

class CWnd;
class QAbstractSlider;

namespace port::ui {

// The SB_* code of a slider action; nothing for an action a window bar does not send.
ZV_API std::optional<UINT> ScrollCodeOf(int sliderAction);

// Sends `window` WM_VSCROLL with the action's code and the bar's slider position; false, with
// nothing sent, for an action a window bar does not send.
ZV_API bool SendScrollAction(CWnd& window, const QAbstractSlider& bar, int sliderAction);

}  // namespace port::ui
