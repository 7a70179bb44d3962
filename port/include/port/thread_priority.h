// The scheduling priority of the calling thread.
#pragma once

namespace port {

// Lets the calling thread run only when nothing else wants the processor (background lookups).
void RunThisThreadWhenIdle();

}  // namespace port
