#include "tree/scroll_actions.h"

#include <QScrollBar>
#include <QSignalBlocker>

#include "port/ui/commctrl.h"
#include "port/ui/wnd.h"
#include "widgetry/skin_bar.h"

namespace lecture {
namespace {

constexpr int kBarWidth = 14;

// The scroll-bar code of a slider action; false for actions a window bar does not send.
bool CodeOf(int action, UINT& code) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      code = SB_LINEDOWN;
      return true;
    case QAbstractSlider::SliderSingleStepSub:
      code = SB_LINEUP;
      return true;
    case QAbstractSlider::SliderPageStepAdd:
      code = SB_PAGEDOWN;
      return true;
    case QAbstractSlider::SliderPageStepSub:
      code = SB_PAGEUP;
      return true;
    case QAbstractSlider::SliderToMinimum:
      code = SB_TOP;
      return true;
    case QAbstractSlider::SliderToMaximum:
      code = SB_BOTTOM;
      return true;
    case QAbstractSlider::SliderMove:
      code = SB_THUMBTRACK;
      return true;
    default:
      return false;
  }
}

}  // namespace

QScrollBar* MakeListScrollBar(CWnd* window, std::function<int()> offset) {
  QScrollBar* bar = widgetry::CreateSkinBar(window->widget());
  QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [window, bar, offset = std::move(offset)](int action) {
    UINT code = 0;
    if (!CodeOf(action, code)) return;
    window->SendMessage(WM_VSCROLL, MAKEWPARAM(WORD(code), WORD(bar->sliderPosition())), 0);
    bar->setSliderPosition(offset());
  });
  return bar;
}

void ShowListScrollBar(QScrollBar* bar, int contentHeight, int clientHeight, int offset, int step) {
  if (!bar) return;
  const QSignalBlocker block(bar);
  // A content one pixel taller than the page shows no bar either.
  const bool shown = contentHeight > clientHeight + 1;
  if (shown) {
    bar->setRange(0, contentHeight - clientHeight);
    bar->setPageStep(clientHeight);
    bar->setSingleStep(step);
    if (QWidget* parent = bar->parentWidget())
      bar->setGeometry(parent->width() - kBarWidth, 0, kBarWidth, clientHeight);
    bar->setValue(offset);
  }
  bar->setVisible(shown);
}

}  // namespace lecture
