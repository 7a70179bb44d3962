// Cutting double-byte text (code page 936) at a character boundary.
#pragma once

#include "port/types.h"
#include "port/visibility.h"

namespace MiscUtilKernel {

// The length of the longest prefix of `bytes` that holds at most `limit` bytes and does not
// split a two-byte character (a byte of 0x80 or more starts one).
ZV_TEST_API int GetMbcsCutLength(const BYTE* bytes, int length, int limit);

}  // namespace MiscUtilKernel
