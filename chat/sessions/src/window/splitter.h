// The splitter between the chat window's message view and its input box, as a state machine
// on mouse events: the strip is the quickbar row's top edge (one pixel above to four below);
// a press there arms it, moves drag it, the release ends it. The input frame never becomes
// lower than 40 pixels, nor the view.
#pragma once

#include <optional>

#include "port/types.h"
#include "port/ui/winuser.h"
#include "port/visibility.h"

class CIFrame;
class CLayoutPanel;
class CWnd;

namespace talkpane {

class ZV_TEST_API InputSplitter {
 public:
  static constexpr int kMinPane = 40;
  // A view lower than this gets the input frame back to kRestoredInput.
  static constexpr int kCollapsedView = 20;
  static constexpr int kRestoredInput = 80;

  // Whether the client point lies on the strip of the quickbar row (client coordinates).
  static bool InStrip(POINT point, const RECT& quickbarRow);
  // The input frame height that gives a view lower than kCollapsedView room again.
  static std::optional<int> RestoreInput(int viewHeight);

  // Mouse over the window: the strip shows the size cursor while hovered.
  void Hover(bool inStrip) { m_hover = inStrip; }
  bool Hovered() const { return m_hover || m_dragging; }
  // A press in the strip starts a drag at `y`; answers whether it did.
  bool Press(bool inStrip, int y);
  bool Dragging() const { return m_dragging; }
  // A move to `y` while dragging: the input frame's new height, or nothing when it stays.
  std::optional<int> Move(int y, int inputFrameHeight, int viewHeight);
  void Release() { m_dragging = false; }

 private:
  bool m_hover = false;
  bool m_dragging = false;
  int m_lastY = 0;
};

// The frames of a window's layout that the splitter moves between.
struct SplitterFrames {
  CIFrame& quickbarRow;
  CIFrame& inputFrame;
  CIFrame& viewFrame;
};

// The splitter's share of a mouse message at a client point of `window` (WM_MOUSEMOVE also
// for non-client moves, WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_LBUTTONUP): the size cursor,
// the drag laying out `layout` anew, the view's room restored at the release. Answers whether
// the message was the splitter's.
ZV_TEST_API bool SplitterMouse(InputSplitter& splitter, UINT message, POINT point, const SplitterFrames& frames,
                               CWnd& window, CLayoutPanel& layout);

// The hit test of a chat or group window at a screen point, given the frame's own answer
// `baseHit`: in the client area the drawn header (above `headerHeight`) and the splitter strip
// answer as frame, so that their presses reach the header and splitter handling.
LRESULT HeaderAndStripHit(CWnd& window, LRESULT baseHit, POINT screen, int headerHeight, const RECT& quickbarRow);

}  // namespace talkpane
