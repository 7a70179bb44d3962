// What owner-drawn windows show as text: the texts their last paints drew, as the user
// interface layer keeps them once the probe switches that on.
#pragma once

#include <QJsonObject>

namespace zv_probe {

// Keeps the texts of every window's paints from now on.
void startRecordingDrawnTexts();

// The texts of the window titled request["window"] (or of its control request["id"]) and of
// the shown windows inside it, each window in paint order, the outer one first: "text", "rect"
// ([x, y, width, height] in the named window) and the "id" of the window that drew it.
QJsonObject drawnTexts(const QJsonObject& request);

}  // namespace zv_probe
