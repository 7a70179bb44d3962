// Where windows are placed: the available area (without panels and docks) of the screen under
// a point, else the primary screen's, and the rule that keeps a growing window on it.
#pragma once

#include <optional>

#include <QPoint>
#include <QRect>

class QWidget;

namespace port::ui {

// Nothing when there is no screen at all.
std::optional<QRect> AvailableScreenArea(const QPoint& point);

// A shown window that lay whole on its screen (`before`, its last frame) and grew in place past
// the screen's right or bottom edge moves left or up as far as it grew past it (its top-left
// corner never leaves the screen). A window placed anew with its growth, and one that was not
// whole on its screen (docked at an edge, a notice sliding in from below), stay where they are.
void KeepGrownWindowOnScreen(QWidget& window, const QRect& before);

}  // namespace port::ui
