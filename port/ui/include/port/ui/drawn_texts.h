// The texts windows draw through the device context (CDC::DrawText, CDC::TextOut), kept per
// window for readers outside the window's code, such as a test reading an owner-drawn list.
// Off until switched on; while off a text call pays one flag test and nothing is kept.
#pragma once

#include <vector>

#include <QRect>
#include <QString>

#include "port/visibility.h"

class QWidget;

namespace port::ui {

struct DrawnText {
  QString text;  // as drawn: single-line and shortened with an ellipsis when the format says so
  QRect rect;    // where it was drawn, in the window's client coordinates
};

// Starts or stops keeping the texts of every window's paints; stopping forgets what was kept.
ZV_API void RecordDrawnTexts(bool on);

// The texts of the last paint of `window` (a window of this layer) in paint order; empty when
// it has not painted since recording began.
ZV_API std::vector<DrawnText> DrawnTexts(const QWidget* window);

}  // namespace port::ui
