/*
 * Ties a skinned scroll bar to a list window and works out how far the list moves. An action on
 * the bar goes to the window as a scroll message, and the bar then takes the offset the list
 * reports, so the list's offset is the one that counts. ListScrollStep turns a scroll code into a
 * distance, and MoveListOffset applies a distance within the content's limits.
 */
#include "tree/scroll_actions.h"

#include <algorithm>

#include <QScrollBar>
#include <QSignalBlocker>

#include "port/ui/commctrl.h"
#include "port/ui/scroll_action.h"
#include "port/ui/wnd.h"
#include "tree/room_tree_layout.h"
#include "widgetry/skin_bar.h"

namespace lecture {
namespace {

constexpr int kBarWidth = 14;

}  // namespace

QScrollBar* MakeListScrollBar(CWnd* window, std::function<int()> offset) {
  QScrollBar* bar = widgetry::CreateSkinBar(window->Widget());
  QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [window, bar, offset = std::move(offset)](int action) {
    // Qt has moved the slider but not yet set the bar's value when this signal comes, so the
    // position set here is the one that becomes the value.
    if (port::ui::SendScrollAction(*window, *bar, action)) bar->setSliderPosition(offset());
  });
  return bar;
}

void ShowListScrollBar(QScrollBar* bar, int contentHeight, int clientHeight, int offset, int step) {
  if (!bar) return;
  const QSignalBlocker block(bar);
  // A content one pixel taller than the page shows no bar either.
  const bool shown = contentHeight > clientHeight + 1;
  if (shown) {
    // Content of 500 in a page of 200 gives 0 to 300; at 300 the page ends exactly at the
    // content's end.
    bar->setRange(0, contentHeight - clientHeight);
    bar->setPageStep(clientHeight);
    bar->setSingleStep(step);
    if (QWidget* parent = bar->parentWidget())
      bar->setGeometry(parent->width() - kBarWidth, 0, kBarWidth, clientHeight);
    bar->setValue(offset);
  }
  bar->setVisible(shown);
}

int ListClientWidth(const CWnd& window, const QScrollBar* bar) {
  const QWidget* widget = window.Widget();
  if (!widget) return 0;
  // isHidden() tells whether the bar itself was hidden, so the width is right even before the
  // window is shown.
  const int barWidth = bar && !bar->isHidden() ? bar->width() : 0;
  return std::max(0, widget->width() - barWidth);
}

bool MoveListOffset(int& offset, int delta, int contentHeight, int clientHeight) {
  const int before = offset;
  offset = ClampScroll(offset + delta, contentHeight, clientHeight);
  return offset != before;
}

std::optional<int> ListScrollStep(UINT code, int thumbPosition, int offset, int thumbLimit) {
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
    case SB_TOP:
      return -kTreeRowHeight;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
    case SB_BOTTOM:
      return kTreeRowHeight;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // The result is a distance, not a position: thumb 120 at offset 80 gives 40.
      if (thumbPosition < thumbLimit) return thumbPosition - offset;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace lecture
