// Where windows are placed: the available area (without panels and docks) of the screen under
// a point, else the primary screen's.
#pragma once

#include <optional>

#include <QPoint>
#include <QRect>

namespace port::ui {

// Nothing when there is no screen at all.
std::optional<QRect> AvailableScreenArea(const QPoint& point);

}  // namespace port::ui
