// The probe's requests on the application's notification-area icons, and the mouse pointer
// that hovers over them.
#pragma once

#include <functional>

#include <QJsonObject>
#include <QPoint>

namespace zv_probe {

// The icons the application made: tool tip, whether shown, the rectangle the host reports, and
// a key of the picture shown now (equal pictures, equal keys; "blank" when fully transparent).
QJsonObject trayIcons();
// The `nth` icon activated as the host reports a click ("click"), a double click ("double")
// or a context request ("context").
QJsonObject activateTrayIcon(int nth, const QString& how, std::function<void()>& input);

// The mouse pointer moved to a point of the screen (the desktop's pointer: an X server's, not
// the offscreen platform's), as a user moving the mouse there over any window.
QJsonObject movePointer(QPoint to, std::function<void()>& input);

}  // namespace zv_probe
