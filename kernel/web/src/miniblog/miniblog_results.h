// Result codes the miniblog managers hand their sinks and callbacks.
#pragma once

#include "port/types.h"

namespace miniblog {

inline constexpr LONG kSuccess = -2;
inline constexpr LONG kUnusable = -3;
inline constexpr LONG kRefused = -4;
inline constexpr LONG kTimedOut = -5;

}  // namespace miniblog
