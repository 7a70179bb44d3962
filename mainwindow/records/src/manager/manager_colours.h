// Colours more than one part of the message manager draws with.
#pragma once

#include "port/types.h"

namespace homedeck::records {
// The band behind the search row's links and above the contact tree.
inline constexpr COLORREF kManagerBandColour = RGB(189, 222, 239);
// The colour the manager's bitmaps mark as transparent.
inline constexpr COLORREF kTransparentMask = RGB(255, 0, 255);
}  // namespace homedeck::records
