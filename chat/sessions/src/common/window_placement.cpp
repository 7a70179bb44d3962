#include "common/window_placement.h"

#include "interfaces/chat_session.h"

namespace talkpane {
namespace {

RECT Centred(SIZE screen, SIZE size) {
  return {(screen.cx - size.cx) / 2, (screen.cy - size.cy) / 2, (screen.cx + size.cx) / 2, (screen.cy + size.cy) / 2};
}

// Moves the span [low, high) back by `screen - window` until it ends before `screen`. On a
// screen no larger than the window the step would not move it: the span starts at 0 instead.
void Wrap(LONG& low, LONG& high, LONG screen, LONG window) {
  const LONG step = screen - window;
  if (step <= 0) {
    if (high >= screen) {
      high -= low;
      low = 0;
    }
    return;
  }
  if (high < screen) return;
  const LONG steps = (high - screen) / step + 1;  // as many single steps as a loop would take
  low -= steps * step;
  high -= steps * step;
}

}  // namespace

RECT PlaceChatWindow(SIZE screen, const RECT* newest, LONG type) {
  if (!newest) return Centred(screen, kChatWindowSize);
  const bool oneToOne = type == kChatSessionBuddy || type == kChatSessionTemp;
  const SIZE size = oneToOne ? kChatWindowSize : kDiscussionWindowSize;
  RECT rect{newest->left + kCascadeOffset, newest->top + kCascadeOffset, 0, 0};
  rect.right = rect.left + size.cx;
  rect.bottom = rect.top + size.cy;
  Wrap(rect.top, rect.bottom, screen.cy, kChatWindowSize.cy);
  Wrap(rect.left, rect.right, screen.cx, kChatWindowSize.cx);
  return rect;
}

RECT PlaceGroupWindow(SIZE screen) { return Centred(screen, kGroupWindowSize); }

}  // namespace talkpane
