// Small helpers of the list tests: a colour as the pixel that a grabbed picture holds.
#pragma once

#include <QRgb>

#include "port/ui/gdi.h"

namespace lists_test {

inline QRgb rgbOf(COLORREF colour) { return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

}  // namespace lists_test
