// Command numbers and a result code that several areas of the service handle.
#pragma once

#include "port/types.h"

namespace platform_service {

inline constexpr WORD kSelectServer = 1;
inline constexpr WORD kPreLogin = 2;
inline constexpr WORD kLogin = 3;
inline constexpr WORD kKeepAlive = 5;
inline constexpr WORD kInfoCommand = 17;
inline constexpr WORD kGroupCommand = 18;

// A request whose data the service cannot use.
inline constexpr DWORD kDataError = 0x1000E;

}  // namespace platform_service
