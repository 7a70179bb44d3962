#include "screen_area.h"

#include <QGuiApplication>
#include <QScreen>

namespace port::ui {

std::optional<QRect> AvailableScreenArea(const QPoint& point) {
  const QScreen* screen = QGuiApplication::screenAt(point);
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return std::nullopt;
  return screen->availableGeometry();
}

}  // namespace port::ui
