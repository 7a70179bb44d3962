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

}  // namespace testing_support
