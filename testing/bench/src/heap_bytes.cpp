/*
 * Reads glibc's allocator statistics; blocks served by mmap are not included.
 */
#include <malloc.h>

#include "testing/side_by_side.h"

namespace bench {

std::size_t HeapBytes() { return mallinfo2().uordblks; }

}  // namespace bench
