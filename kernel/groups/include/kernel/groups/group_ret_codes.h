// The user's text for a server's group, room or lesson return code.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

// The configured text of the code's key ("platform" section); "error code=0x<hex>" for an
// unknown code or an empty text. Never empty.
ZV_TEST_API QString GetGroupRetCodeText(DWORD code);

namespace GroupRetCode {
inline constexpr DWORD kRightError = 0x10004;  // RET_RIGHT_ERR
inline constexpr DWORD kNotExist = 0x10015;    // RET_NOT_EXIST
}  // namespace GroupRetCode
