// What a library writes on the process's standard error by itself (a notice of its own, printed
// with stdio), taken aside so that the program can log it instead of showing it on the terminal.
#pragma once

#include <functional>

#include <QByteArray>

#include "port/visibility.h"

namespace port {

// Runs `call` with the process's standard error going to a buffer of its own and answers what
// was written there meanwhile, by any thread. Standard error is back where it was afterwards;
// when it cannot be taken aside, `call` runs with it unchanged and the answer is empty.
ZV_API QByteArray CaptureStandardError(const std::function<void()>& call);

}  // namespace port
