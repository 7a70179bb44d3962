// The child style that starts a group of controls: automatic radio buttons uncheck each other
// within a group, from a control with this style up to the next one.
#pragma once

#include "port/ui/winuser.h"

inline constexpr DWORD WS_GROUP = 0x00020000;
