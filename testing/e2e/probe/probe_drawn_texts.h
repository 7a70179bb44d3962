// The texts a control draws, for owner-drawn controls that keep no text a reader could ask for.
#pragma once

#include <QJsonObject>

class QWidget;

namespace zv_probe {

// Paints the control (with its children) off screen and answers "texts": each text it drew
// with its "x", "y" (the text's base line) in the control's coordinates, in drawing order.
QJsonObject drawnTexts(QWidget* control);

}  // namespace zv_probe
