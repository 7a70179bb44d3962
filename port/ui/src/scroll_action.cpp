/*
 * Translates Qt slider actions into scroll codes and sends them to a window as WM_VSCROLL, so the
 * window can handle its scroll bar as on Win32.
 */
#include "port/ui/scroll_action.h"

#include <QAbstractSlider>

#include "port/ui/commctrl.h"
#include "port/ui/wnd.h"

namespace port::ui {

std::optional<UINT> ScrollCodeOf(int sliderAction) {
  switch (sliderAction) {
    case QAbstractSlider::SliderSingleStepAdd:
      return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
      return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
      return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
      return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
      return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
      return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
      return SB_THUMBTRACK;
    default:
      return std::nullopt;
  }
}

// False means the action has no scroll code and nothing was sent.
bool SendScrollAction(CWnd& window, const QAbstractSlider& bar, int sliderAction) {
  const std::optional<UINT> code = ScrollCodeOf(sliderAction);
  if (!code) return false;
  // Qt updates sliderPosition before it reports an action and value only afterwards, so the new
  // place is read from the former.
  window.SendMessage(WM_VSCROLL, MAKEWPARAM(WORD(*code), WORD(bar.sliderPosition())), 0);
  return true;
}

}  // namespace port::ui
