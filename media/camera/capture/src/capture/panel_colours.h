// The light-blue look the capture toolbar and the drawing options panel under it share.
#pragma once

#include "port/types.h"

namespace camera {

inline constexpr COLORREF kPanelBackground = RGB(216, 241, 255);
inline constexpr COLORREF kPanelBorder = RGB(80, 143, 191);

}  // namespace camera
