// One handler for the signals that end a process (bad memory access, illegal instruction,
// arithmetic fault, abort, bad system call), run on a stack of its own so that a stack
// overflow still reaches it. The handler runs inside the signal: it may call only what is
// safe there (no allocation, no locks, no Qt) and ends the process with ExitNow. Should a
// second fatal signal arrive while it runs, the signal's default action ends the process.
#pragma once

#include <cstdint>

#include "port/visibility.h"

namespace port {

enum class FatalKind { kAccess, kIllegalInstruction, kArithmetic, kAbort, kOther };

struct FatalSignal {
  FatalKind kind = FatalKind::kOther;
  const void* details = nullptr;       // the system's record of the signal
  const void* faultAddress = nullptr;  // the address touched, for kAccess
  // Registers of the interrupted code, when known for this processor.
  bool registersKnown = false;
  std::uintptr_t instruction = 0;
  std::uintptr_t framePointer = 0;
  std::uintptr_t stackPointer = 0;
  std::uint32_t threadId = 0;       // the system's number of the faulting thread
  std::uintptr_t threadHandle = 0;  // the thread library's handle of it
};

using FatalSignalHandler = void (*)(const FatalSignal&);

// Installs `handler` for every fatal signal (again when called again, taking the signals
// back from whoever took them meanwhile); false when one could not be installed.
ZV_API bool CatchFatalSignals(FatalSignalHandler handler);
// Ends the process at once with `code`, running no exit handlers; safe inside a signal.
[[noreturn]] ZV_API void ExitNow(int code) noexcept;

}  // namespace port
