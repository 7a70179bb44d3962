// The mouse messages a tray icon reports (Windows numbers), as the desktop's icon raises them
// and the icon's window answers them.
#pragma once

#include "port/types.h"

namespace notibar {

inline constexpr UINT kMouseMove = 512, kLeftDown = 513, kLeftUp = 514, kLeftDouble = 515, kRightDown = 516,
                      kRightUp = 517, kMouseLeave = 675;

}  // namespace notibar
