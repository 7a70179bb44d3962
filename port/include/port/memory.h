// The process's memory as the system sees it.
#pragma once

#include <cstddef>

#include "port/visibility.h"

namespace port {

// Bytes in one page of memory.
ZV_API std::size_t PageSize();
// Hands the heap's free memory back to the system.
ZV_API void TrimHeap();

}  // namespace port
