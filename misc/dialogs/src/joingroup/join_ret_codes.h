// What the group server answers when it refuses someone joining a group.
#pragma once

#include "port/types.h"

namespace sundrix::dialogs {

inline constexpr DWORD kNobodyMayJoin = 0x1000A;
inline constexpr DWORD kGroupFull = 0x1000B;

}  // namespace sundrix::dialogs
