/*
 * Turns the icon geometry that the shell reports into a screen rectangle and an anchor point.
 */
#include "locator/tray_icon_locator.h"

#include "shell/tray_shell.h"

namespace notibar {

namespace {

constexpr LONG kPointOffset = 8;

}  // namespace

bool TrayIconLocator::LocateIcon(RECT* rect, POINT* point) const {
  RECT found{};
  bool located = false;
  if (m_owner && m_iconId != -1 && m_shell.IsShown()) {
    const QRect area = m_shell.Geometry();
    if (!area.isEmpty()) {
      // Adds width and height because QRect::right() is left + width - 1, while a RECT excludes
      // its right edge.
      found = RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
      located = true;
    }
  }
  if (rect) *rect = found;
  if (point) *point = POINT{found.left + kPointOffset, found.top + kPointOffset};
  return located;
}

}  // namespace notibar
