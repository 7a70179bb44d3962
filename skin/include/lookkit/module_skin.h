// A module's share of the skin: the skinned scroll bars with their bitmap and the frame of
// pop-up menus. A module that shows skinned windows starts it once, at its first class-object
// request, and stops it as it unloads.
#pragma once

#include "port/visibility.h"

namespace lookkit {

ZV_API void StartModuleSkin();
ZV_API void StopModuleSkin();

}  // namespace lookkit
