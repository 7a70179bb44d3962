// The skinned vertical bar of the lecture lists: its actions reach the window as WM_VSCROLL
// (SB_* code, thumb position), as a window's own scroll bar sends them.
#pragma once

#include <climits>
#include <functional>
#include <optional>

#include "port/types.h"
#include "port/visibility.h"

class CWnd;
class QScrollBar;

namespace lecture {

// A skinned bar on the window's right edge; after each action it shows `offset()`.
QScrollBar* MakeListScrollBar(CWnd* window, std::function<int()> offset);
// Gives the bar the range of a content `contentHeight` high shown `clientHeight` at a time at
// `offset`, or hides it when everything fits.
void ShowListScrollBar(QScrollBar* bar, int contentHeight, int clientHeight, int offset, int step);
// How far an action (SB_* code, thumb position) scrolls a list of kTreeRowHeight rows shown
// at `offset`: a row up or down, or to the thumb when its position is below `thumbLimit`;
// nothing for other codes.
ZV_TEST_API std::optional<int> ListScrollStep(UINT code, int thumbPosition, int offset, int thumbLimit = INT_MAX);

}  // namespace lecture
