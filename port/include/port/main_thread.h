// The main thread: the one that runs the application's event loop. Widgets, painting and
// modal loops live there only; work from other threads reaches it through PostToMain
// (port/post_to_main.h).
#pragma once

#include "port/visibility.h"

namespace port {

// True on the thread of the application object, and everywhere before one exists.
ZV_API bool IsMainThread();

// Debug builds: stops the program, naming the caller, when called off the main thread.
// (The caller is taken with the compiler built-ins: clang 14 has no std::source_location.)
#ifdef NDEBUG
inline void AssertMainThread(const char* = __builtin_FUNCTION(), const char* = __builtin_FILE(),
                             int = __builtin_LINE()) {}
#else
ZV_API void AssertMainThread(const char* function = __builtin_FUNCTION(), const char* file = __builtin_FILE(),
                             int line = __builtin_LINE());
#endif

}  // namespace port
