/*
 * Keeps the scroll positions of an owner window's two bars in step with the content size and the
 * visible area. UpdateScrollBars refits both bars after a size change. Commands and wheel turns
 * become pixel moves that Scroll clamps, and ScrollToPos sets the vertical position directly. A
 * changed position is first reported through barsChanged and then repainted.
 */
#include "lists/list_scroll_state.h"

#include <algorithm>
#include <cstdlib>

#include "lists/my_base_list.h"
#include "port/ui/commctrl.h"
#include "port/ui/wnd.h"

namespace homedeck::stock {

namespace {

// Sets one bar for content of `content` pixels seen through `area`; answers how far the
// position had to move back.
int FitBar(ScrollBarInfo& bar, int content, int area) {
  // Content 1000 seen through 300 gives page 300 and max 999, so the furthest position is 700; a
  // bar at 800 moves back by 100.
  if (content > area) {
    bar.page = area;
    bar.max = content - 1;
    const int limit = content - area;
    const int correction = bar.pos > limit ? bar.pos - limit : 0;
    bar.pos = std::min(bar.pos, limit);
    return correction;
  }
  const int correction = bar.pos;
  // Everything fits, so the bar returns to zero and page 0 marks it as not scrolling.
  bar = {};
  return correction;
}

int Limit(const ScrollBarInfo& bar) { return bar.page > 0 ? std::max(0, bar.max + 1 - bar.page) : 0; }

}  // namespace

void ListScrollState::UpdateScrollBars() {
  if (!owner || !owner->GetSafeHwnd() || (view && !view->GetSafeHwnd())) return;
  CRect area;
  if (view)
    view->GetClientRect(&area);
  else
    owner->GetClientRect(&area);
  pageWidth = area.Width();
  pageHeight = area.Height();
  const int horzCorrection = FitBar(horz, contentWidth, pageWidth);
  const int vertCorrection = FitBar(vert, contentHeight, pageHeight);
  // This runs even when the bars stay the same, so a callback that calls UpdateScrollBars again
  // unconditionally would recurse without end.
  if (barsChanged) barsChanged();
  if (horzCorrection || vertCorrection) Repaint();
}

void ListScrollState::ScrollToPos(int y) {
  const int target = std::clamp(y, 0, Limit(vert));
  if (target == vert.pos) return;
  vert.pos = target;
  if (barsChanged) barsChanged();
  Repaint();
}

void ListScrollState::Scroll(ScrollBarInfo& bar, int content, int move) {
  const int target = std::clamp(bar.pos + move, 0, std::max(0, content - bar.page));
  if (target == bar.pos) return;
  bar.pos = target;
  if (barsChanged) barsChanged();
  Repaint();
}

void ListScrollState::ScrollCommand(int bar, UINT code, int track) {
  if (!owner) return;
  if (view && view->GetSafeHwnd())
    view->SetFocus();
  else if (owner->GetSafeHwnd())
    owner->SetFocus();
  ScrollBarInfo& info = bar == SB_HORZ ? horz : vert;
  const int content = bar == SB_HORZ ? contentWidth : contentHeight;
  int move = 0;
  switch (code) {
    case SB_LINEUP:
      move = -kLineStep;
      break;
    case SB_LINEDOWN:
      move = kLineStep;
      break;
    case SB_PAGEUP:
      move = -info.page;
      break;
    case SB_PAGEDOWN:
      move = info.page;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      // Scroll adds the move to the current position, so the result is `track` itself, clamped to
      // the content.
      move = track - info.pos;
      break;
    default:
      return;
  }
  Scroll(info, content, move);
}

void ListScrollState::Wheel(int delta) {
  if (!owner || vert.max <= 0 || delta == 0) return;
  // The classic setting: three lines a notch, one 60-pixel step.
  constexpr int kWheelLines = 3;
  // A delta of 240 gives 2 steps, or 120 pixels; a delta below one notch, such as 40, still gives
  // one step.
  const int steps = std::max(1, (std::abs(delta) / 120) * kWheelLines / 3);
  for (int i = 0; i < steps; ++i) ScrollCommand(SB_VERT, delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
}

void ListScrollState::Repaint() {
  if (view && view->GetSafeHwnd()) {
    // An attached view is invalidated and updated at once, while the owner is only invalidated.
    view->Invalidate();
    view->UpdateWindow();
  } else if (owner && owner->GetSafeHwnd()) {
    owner->Invalidate();
  }
}

}  // namespace homedeck::stock
