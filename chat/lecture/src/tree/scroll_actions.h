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
// The width a list window leaves its rows: its own, less the bar's while the bar shows.
int ListClientWidth(const CWnd& window, const QScrollBar* bar);
// Moves a list's `offset` by `delta`, kept within a content `contentHeight` high shown
// `clientHeight` at a time; false when the offset stays where it was.
ZV_TEST_API bool MoveListOffset(int& offset, int delta, int contentHeight, int clientHeight);
// How far an action (SB_* code, thumb position) scrolls a list of kTreeRowHeight rows shown
// at `offset`: a row up or down, or to the thumb when its position is below `thumbLimit`;
// nothing for other codes.
ZV_TEST_API std::optional<int> ListScrollStep(UINT code, int thumbPosition, int offset, int thumbLimit = INT_MAX);

}  // namespace lecture
