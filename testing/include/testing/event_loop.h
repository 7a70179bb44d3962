// Runs the main thread's event loop in tests until a condition holds.
#pragma once

#include <functional>

namespace testing_support {

// Processes events until `condition` returns true or `timeoutMs` passes; returns the
// condition's last value. The limit only guards against a hang: tests wait on conditions,
// never on time.
bool runUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

// Processes events for `ms` milliseconds, for checking that something does not happen.
void runFor(int ms);

// Runs `whileOpen` from inside an event loop of its own, as the events that come while a box, a
// menu or a dialog is open run inside that window's loop: what whileOpen posts (deferred
// deletions, queued calls) is handled in that loop before it ends. The stand-ins of boxes, menus
// and dialogs run a test's steps for "while it is open" through it.
void RunInNestedLoop(const std::function<void()>& whileOpen);

}  // namespace testing_support
