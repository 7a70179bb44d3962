// The skinned vertical bar of the lecture lists: its actions reach the window as WM_VSCROLL
// (SB_* code, thumb position), as a window's own scroll bar sends them.
#pragma once

#include <functional>

class CWnd;
class QScrollBar;

namespace lecture {

// A skinned bar on the window's right edge; after each action it shows `offset()`.
QScrollBar* MakeListScrollBar(CWnd* window, std::function<int()> offset);
// Gives the bar the range of a content `contentHeight` high shown `clientHeight` at a time at
// `offset`, or hides it when everything fits.
void ShowListScrollBar(QScrollBar* bar, int contentHeight, int clientHeight, int offset, int step);

}  // namespace lecture
