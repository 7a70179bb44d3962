// The timers that hide a hover card: a periodic check, a keep-open delay while the pointer
// rests on the shown card, and a short delay after the pointer left it.
#pragma once

#include "port/types.h"
#include "port/ui/wnd.h"

namespace homedeck::cards {

inline constexpr UINT_PTR kCardCheckTimer = 103;
inline constexpr UINT_PTR kCardLeaveTimer = 1001;
inline constexpr UINT_PTR kCardKeepOpenTimer = 1002;
inline constexpr UINT kCardKeepOpenMs = 1000;

// Runs the card's timer `id` with the pointer `inside` the card or not. The check starts the
// keep-open delay (its id kept in `keepOpen`) while the pointer rests on the shown card, and
// else hides the card when `mayHide` and no delay runs; the keep-open and the leave timer hide
// the card once the pointer is out, and the leave timer ends itself. True when the leave timer
// found the pointer out.
inline bool RunCardHideTimer(CWnd& card, UINT_PTR& keepOpen, UINT_PTR id, bool inside, bool mayHide) {
  const auto hide = [&card] {
    if (card.m_hWnd) card.ShowWindow(SW_HIDE);
  };
  switch (id) {
    case kCardCheckTimer:
      if (inside && card.IsWindowVisible()) {
        if (!keepOpen) keepOpen = card.SetTimer(kCardKeepOpenTimer, kCardKeepOpenMs);
      } else if (mayHide && !keepOpen) {
        hide();
      }
      return false;
    case kCardKeepOpenTimer:
      if (inside) return false;
      hide();
      card.KillTimer(kCardKeepOpenTimer);
      keepOpen = 0;
      return false;
    case kCardLeaveTimer:
      if (!inside) {
        hide();
        card.KillTimer(kCardKeepOpenTimer);
        keepOpen = 0;
      }
      card.KillTimer(kCardLeaveTimer);
      return !inside;
    default:
      return false;
  }
}

}  // namespace homedeck::cards
