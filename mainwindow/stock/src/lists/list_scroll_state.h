// The scroll state that the lists of one owner window share: one set of scroll bars for
// several lists, of which the one shown (the view) is attached.
#pragma once

#include <functional>

#include "port/types.h"
#include "port/visibility.h"

class CWnd;

namespace homedeck::stock {

class CMyBaseList;

// One scroll bar of the owner: positions 0..max, `page` pixels seen at once (0: no scrolling).
struct ScrollBarInfo {
  int max = 0;
  int page = 0;
  int pos = 0;
};

struct ZV_TEST_API ListScrollState {
  static constexpr int kLineStep = 60;

  CWnd* owner = nullptr;        // the window whose scroll bars these are; no scrolling without it
  CMyBaseList* view = nullptr;  // the list attached now
  int pageWidth = 0;
  int pageHeight = 0;
  int contentWidth = 0;
  int contentHeight = 0;
  ScrollBarInfo horz;
  ScrollBarInfo vert;
  // Told whenever the bars change, so the owner can show them.
  std::function<void()> barsChanged;

  int HorzPos() const { return horz.pos; }
  int VertPos() const { return vert.pos; }

  // Sets both bars from the content size and the area the view shows.
  void UpdateScrollBars();
  // Moves the vertical position, kept within the content.
  void ScrollToPos(int y);
  // A scroll bar command (SB_* code) of one bar (SB_HORZ, SB_VERT); `track` is the thumb's
  // position for the thumb codes.
  void ScrollCommand(int bar, UINT code, int track);
  // A wheel turn of `delta` (120 a notch, positive away from the user).
  void Wheel(int delta);

 private:
  // Shows the change: the view is repainted, or the owner when no list is attached.
  void Repaint();
  void Scroll(ScrollBarInfo& bar, int content, int move);
};

}  // namespace homedeck::stock
