/*
 * Reports the memory page size and returns unused heap memory to the system.
 */
#include <malloc.h>
#include <unistd.h>

#include "port/memory.h"

namespace port {

std::size_t PageSize() { return std::size_t(::sysconf(_SC_PAGESIZE)); }

void TrimHeap() { (void)::malloc_trim(0); }

}  // namespace port
