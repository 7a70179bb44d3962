// Timers, idle calls and posted calls of every module, all run on the main thread by one
// timer manager inside Common, plus a plain function call carried to the main thread from
// any thread.
#pragma once

#include <cstdint>

#include "interfaces/timer_sink.h"
#include "port/visibility.h"

namespace Timer {

// A function carried to the main thread by PostToMainThread.
using MainThreadCall = void (*)(std::uintptr_t argument);

// Registrations are refused (0) for a null sink or a duplicate: a sink holds either one
// entry with id 0 or any number of entries with distinct non-zero ids. The manager keeps a
// reference on every sink it stores. All but PostToMainThread are main-thread calls.

// Repeating timer; an interval of 0 runs as 100 ms. 1 when added.
ZV_API BOOL SetTimer(UINT intervalMs, ITimerSink* sink, UINT id);
// Fires once and is removed before its call-back runs. 1 when added.
ZV_API BOOL SetOnceTimer(UINT intervalMs, ITimerSink* sink, UINT id);
// Removes the sink's timers with `id` (0: all of the sink's timers) and silences their
// firings already due. 1 when a timer was removed.
ZV_API BOOL KillTimer(ITimerSink* sink, UINT id);

// Calls the sink once, at the next RunIdleHandlers.
ZV_API BOOL AddIdleHandler(ITimerSink* sink, UINT id);
BOOL RemoveIdleHandler(ITimerSink* sink, UINT id);
// Runs every idle call registered so far; returns the idle guard after the run (-1 when no
// other run was in progress, so a nested run calls nothing and returns 0).
ZV_API LONG RunIdleHandlers();

// Calls the sink once, soon, from the main thread's message queue.
ZV_API BOOL PostCall(ITimerSink* sink, UINT id);
ZV_API BOOL CancelPostCall(ITimerSink* sink, UINT id);

// Any thread: queues function(argument) for the main thread. 0 when the function is null or
// the timer window does not exist yet; the caller then still owns the argument.
ZV_TEST_API BOOL PostToMainThread(MainThreadCall function, std::uintptr_t argument);

}  // namespace Timer
