// Values the panels pass to CFont::CreateFont for output precision, quality and pitch and
// family, which the platform layer leaves unnamed.
#pragma once

#include "port/types.h"

namespace homedeck::fonts {
inline constexpr BYTE kTrueTypeOnly = 7;
inline constexpr BYTE kOutDevicePrecis = 5;
inline constexpr BYTE kDraftQuality = 1;
inline constexpr BYTE kModernFamily = 0x30;
}  // namespace homedeck::fonts
