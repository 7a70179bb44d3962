// The process's memory as the system sees it.
#pragma once

#include <cstddef>

namespace port {

// Bytes in one page of memory.
std::size_t PageSize();
// Hands the heap's free memory back to the system.
void TrimHeap();

}  // namespace port
