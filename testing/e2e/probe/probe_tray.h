// The probe's requests on the application's notification-area icons.
#pragma once

#include <functional>

#include <QJsonObject>

namespace zv_probe {

// The icons the application made: tool tip, whether shown, the rectangle the host reports, and
// a key of the picture shown now (equal pictures, equal keys; "blank" when fully transparent).
QJsonObject trayIcons();
// The `nth` icon activated as the host reports a click ("click"), a double click ("double")
// or a context request ("context").
QJsonObject activateTrayIcon(int nth, const QString& how, std::function<void()>& input);

}  // namespace zv_probe
