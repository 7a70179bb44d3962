// The main thread: the one that runs the application's event loop. Widgets, painting and
// modal loops live there only; work from other threads reaches it through PostToMain
// (port/post_to_main.h).
#pragma once

#include <source_location>

namespace port {

// True on the thread of the application object, and everywhere before one exists.
bool IsMainThread();

// Debug builds: stops the program, naming the caller, when called off the main thread.
#ifdef NDEBUG
inline void AssertMainThread(std::source_location = std::source_location::current()) {}
#else
void AssertMainThread(std::source_location caller = std::source_location::current());
#endif

}  // namespace port
