// The scheduling priority of the calling thread.
#pragma once

#include "port/visibility.h"

namespace port {

// Lets the calling thread run only when nothing else wants the processor (background lookups).
ZV_API void RunThisThreadWhenIdle();

}  // namespace port
