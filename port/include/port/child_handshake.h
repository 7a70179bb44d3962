// Starts a helper program from a crashing process and waits until the helper says it is
// done, without allocating: safe inside a signal handler. The helper is told a number (its
// event) and signals by writing to it or closing it; it ending signals too.
#pragma once

#include <cstdint>

#include "port/visibility.h"

namespace port {

// True when the file at the native path may be run by this process.
ZV_API bool IsExecutable(const char* nativePath) noexcept;

class ZV_API ChildHandshake {
 public:
  ChildHandshake() noexcept;  // makes the event; see IsReady()
  ~ChildHandshake();
  ChildHandshake(const ChildHandshake&) = delete;
  ChildHandshake& operator=(const ChildHandshake&) = delete;

  bool IsReady() const noexcept { return m_wait >= 0; }
  // The number to hand the helper, valid in the helper's process.
  std::uintptr_t EventForChild() const noexcept { return static_cast<std::uintptr_t>(m_signal); }
  // Starts `program` with `argv` (argv[0] first, null last) and waits up to `timeoutMs`
  // for its signal; false when it could not be started.
  bool RunAndWait(const char* program, char* const argv[], int timeoutMs) noexcept;

 private:
  int m_wait = -1;    // our end of the event
  int m_signal = -1;  // the helper's end
};

}  // namespace port
