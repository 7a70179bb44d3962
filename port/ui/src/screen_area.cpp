/*
 * Looks up the usable area of a screen and moves a window that grew in place back inside it.
 */
#include "screen_area.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace port::ui {

std::optional<QRect> AvailableScreenArea(const QPoint& point) {
  const QScreen* screen = QGuiApplication::screenAt(point);
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return std::nullopt;
  return screen->availableGeometry();
}

void KeepGrownWindowOnScreen(QWidget& window, const QRect& before) {
  if (!window.isVisible() || window.isMinimized() || window.isMaximized() || window.isFullScreen()) return;
  const QRect frame = window.frameGeometry();
  if (!before.isValid() || before.topLeft() != frame.topLeft()) return;
  if (frame.width() <= before.width() && frame.height() <= before.height()) return;
  const std::optional<QRect> available = AvailableScreenArea(before.center());
  if (!available || !available->contains(before)) return;
  const QRect& area = *available;
  // right() is the last column inside, hence the + 1. With an area from 0 to 1919, a frame at 1700
  // that is 300 wide moves to 1920 - 300 = 1620. A frame wider than the area stays at its left
  // edge.
  const int x = std::max(area.left(), std::min(frame.x(), area.right() + 1 - frame.width()));
  const int y = std::max(area.top(), std::min(frame.y(), area.bottom() + 1 - frame.height()));
  if (x != frame.x() || y != frame.y()) window.move(x, y);
}

}  // namespace port::ui
