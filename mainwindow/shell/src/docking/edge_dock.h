// Edge docking of the main window: touching the top, left or right edge of the work area and
// moving the mouse away slides the window out until a 3-pixel strip is left; touching the
// strip slides it back. Driven by the window's timer 902.
#pragma once

#include "port/types.h"
#include "port/visibility.h"

namespace homedeck {

inline constexpr UINT kDockTimerId = 902;

// What the docking reads of and does to the main window, in screen coordinates.
class DockWindow {
 public:
  virtual CRect WindowRect() const = 0;
  virtual CRect WorkArea() const = 0;
  virtual CPoint CursorPos() const = 0;
  virtual int ScreenWidth() const = 0;
  // Visible and not minimised.
  virtual bool IsShownNormally() const = 0;
  // The focus window's root is the main window.
  virtual bool HasFocus() const = 0;
  virtual bool HasMouseCapture() const = 0;
  // Moves keep the size and repaint.
  virtual void MoveTo(const CRect& rect) = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual void SetTopMost(bool topMost) = 0;
  // Hides and shows the window again to refresh it.
  virtual void Refresh() = 0;
  virtual void StartDockTimer(UINT periodMs) = 0;
  // The "bIsTopMost" setting.
  virtual bool ReadTopMostSetting() const = 0;

 protected:
  ~DockWindow() = default;
};

class ZV_TEST_API EdgeDock {
 public:
  enum State : int {
    Normal = 0,
    HiddenTop = 1,
    HiddenLeft = 2,
    HiddenRight = 3,
    SlidingUpOut = 4,
    SlidingLeftOut = 5,
    SlidingRightOut = 6,
    SlidingDownIn = 7,
    SlidingRightIn = 8,
    SlidingLeftIn = 9,
  };
  static constexpr UINT kRestingTickMs = 200;
  static constexpr UINT kSlidingTickMs = 5;

  explicit EdgeDock(DockWindow& window) : m_window(window) {}

  int GetState() const { return m_state; }
  bool Hold() const { return m_hold; }
  BOOL TopMost() const { return m_topMost; }
  const CRect& DockedRect() const { return m_docked; }

  // Stores the flag, applies it and moves the window to `rect`.
  void ApplyTopMost(BOOL flag, const CRect& rect);
  // Stores the flag only (the setting read at start-up).
  void StoreTopMost(BOOL flag) { m_topMost = flag; }
  void SetDockState(int state);
  // One tick of timer 902.
  void OnDockTick();
  // Back to the docked rectangle (kept 5 pixels inside the screen): while hidden the state
  // stays; a slide ends there in the normal state.
  void RestoreFromEdge();

 private:
  void TickNormal(const CRect& window, const CRect& workArea, CPoint cursor);
  void MoveBy(const CRect& window, LONG dx, LONG dy);

  DockWindow& m_window;
  int m_state = Normal;
  bool m_hold = true;
  CRect m_docked;
  BOOL m_topMost = FALSE;
};

}  // namespace homedeck
