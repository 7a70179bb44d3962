/*
 * Runs a timer-driven state machine that slides the window off a screen edge and back. Each tick
 * reads the window, work area and cursor afresh, then either moves the window one step or changes
 * state through SetDockState, which also sets the timer period and whether the window takes input.
 * TickNormal starts a slide out and records the rectangle that RestoreFromEdge later returns to.
 */
#include "docking/edge_dock.h"

#include <algorithm>

namespace homedeck {

namespace {

constexpr LONG kSlideStep = 60;
constexpr LONG kStrip = 3;
constexpr LONG kScreenMargin = 5;

}  // namespace

void EdgeDock::ApplyTopMost(BOOL flag, const CRect& rect) {
  m_topMost = flag;
  m_window.SetTopMost(flag != FALSE);
  m_window.MoveTo(rect);
}

void EdgeDock::SetDockState(int state) {
  // Asking for the current state does nothing, so the timer is not restarted.
  if (state == m_state) return;
  if (state == Normal) {
    m_window.StartDockTimer(kRestingTickMs);
    m_window.SetEnabled(true);
  } else {
    if (m_window.ReadTopMostSetting()) m_window.SetTopMost(true);
    // The hidden states are the contiguous range 1 to 3, so whatever is left here is a slide, 4 to
    // 9.
    if (state >= HiddenTop && state <= HiddenRight) {
      m_window.StartDockTimer(kRestingTickMs);
      m_window.SetEnabled(true);
      m_window.Refresh();
    } else {
      m_window.StartDockTimer(kSlidingTickMs);
      m_window.SetEnabled(false);  // no input while it slides
    }
  }
  m_state = state;
}

void EdgeDock::OnDockTick() {
  if (!m_window.IsShownNormally()) return;
  const CRect window = m_window.WindowRect();
  const CRect workArea = m_window.WorkArea();
  const CPoint cursor = m_window.CursorPos();
  switch (m_state) {
    case Normal:
      TickNormal(window, workArea, cursor);
      break;
    case HiddenTop:
    case HiddenLeft:
    case HiddenRight:
      // The offset is 7 - 1 = 6, which pairs each hidden state with its way back: 1 to 7, 2 to 8,
      // 3 to 9. Renumbering the enum breaks this.
      if (window.PtInRect(cursor)) SetDockState(m_state + (SlidingDownIn - HiddenTop));
      break;
    case SlidingUpOut:
      // The last step is shortened to stop exactly at the strip: a bottom of 100 goes to 40, then
      // to 3, and the next tick enters HiddenTop.
      if (window.bottom <= kStrip)
        SetDockState(HiddenTop);
      else
        MoveBy(window, 0, -std::min(kSlideStep, window.bottom - kStrip));
      break;
    case SlidingLeftOut:
      if (window.right <= kStrip)
        SetDockState(HiddenLeft);
      else
        MoveBy(window, -std::min(kSlideStep, window.right - kStrip), 0);
      break;
    case SlidingRightOut:
      if (workArea.right - window.left <= kStrip)
        SetDockState(HiddenRight);
      else
        MoveBy(window, std::min(kSlideStep, workArea.right - window.left - kStrip), 0);
      break;
    case SlidingDownIn:
      if (window.top >= 0)
        SetDockState(Normal);
      else
        MoveBy(window, 0, std::min(kSlideStep, -window.top));
      break;
    case SlidingRightIn:
      if (window.left >= 0)
        SetDockState(Normal);
      else
        MoveBy(window, std::min(kSlideStep, -window.left), 0);
      break;
    case SlidingLeftIn:
      if (window.right <= workArea.right)
        SetDockState(Normal);
      else
        MoveBy(window, -std::min(kSlideStep, window.right - workArea.right), 0);
      break;
    default:
      break;
  }
}

void EdgeDock::TickNormal(const CRect& window, const CRect& workArea, CPoint cursor) {
  const bool inside = window.PtInRect(cursor);
  // The tick that clears the hold still returns, so a slide can start on the next tick at the
  // earliest.
  if (m_hold) {
    // Held after start-up until the mouse visits the window or the focus leaves it.
    if (inside || !m_window.HasFocus()) m_hold = false;
    return;
  }
  if (inside || m_window.HasMouseCapture()) return;
  int slide = Normal;
  // In a corner the top edge wins over the sides, and left wins over right.
  if (window.top <= workArea.top)
    slide = SlidingUpOut;
  else if (window.left <= workArea.left)
    slide = SlidingLeftOut;
  else if (window.right >= workArea.right)
    slide = SlidingRightOut;
  if (slide == Normal) return;
  SetDockState(slide);
  m_docked = window;
}

void EdgeDock::RestoreFromEdge() {
  if (m_state == Normal) return;
  const LONG screenWidth = m_window.ScreenWidth();
  // With a screen 1920 wide and a docked right of 1930, the shift is 1920 - 5 - 1930 = -15, which
  // puts the right edge at 1915.
  if (m_docked.right > screenWidth) m_docked.OffsetRect(screenWidth - kScreenMargin - m_docked.right, 0);
  m_window.MoveTo(m_docked);
  // A slide cut short (auto-hide switched off meanwhile) would leave the window disabled
  // half off the screen: it ends at the docked place, enabled, in the normal state.
  if (m_state > HiddenRight) SetDockState(Normal);
}

void EdgeDock::MoveBy(const CRect& window, LONG dx, LONG dy) {
  CRect moved = window;
  moved.OffsetRect(dx, dy);
  m_window.MoveTo(moved);
}

}  // namespace homedeck
