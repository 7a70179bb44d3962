/*
 * Checks the fatal signal handler in death tests, where each crash happens in a child process and
 * the parent judges only how the child ended. Handlers are installed inside the tested statement,
 * so the test process keeps its own signal handling. The handlers here pass their findings back as
 * exit codes through ExitNow.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>

#include "port/fatal_signals.h"

namespace {

// Writes into the lowest page, which is normally unmapped; volatile keeps the compiler from
// dropping the store.
void touchBadAddress() {
  volatile int* bad = reinterpret_cast<volatile int*>(16);
  *bad = 1;
}

// The handler reports what it learnt through the exit code: the kind, plus 16 when the
// faulting thread and the signal's record came along.
void reportKind(const port::FatalSignal& fatal) {
  const bool thread = fatal.threadId == std::uint32_t(::gettid()) && fatal.threadHandle != 0;
  port::ExitNow(100 + int(fatal.kind) + (thread && fatal.details ? 16 : 0));
}

void crashInHandler(const port::FatalSignal&) { touchBadAddress(); }

TEST(FatalSignalsDeathTest, EachFatalSignalReachesTheHandlerWithItsKind) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const struct {
    int signal;
    port::FatalKind kind;
  } cases[] = {
      {SIGSEGV, port::FatalKind::kAccess},
      {SIGBUS, port::FatalKind::kAccess},
      {SIGILL, port::FatalKind::kIllegalInstruction},
      {SIGFPE, port::FatalKind::kArithmetic},
      {SIGABRT, port::FatalKind::kAbort},
      {SIGSYS, port::FatalKind::kOther},
  };
  for (const auto& c : cases) {
    // Expects 116 plus the kind: if the thread or the signal's record were missing, the child
    // would exit with 16 less.
    EXPECT_EXIT(
        {
          port::CatchFatalSignals(&reportKind);
          std::raise(c.signal);
        },
        ::testing::ExitedWithCode(100 + int(c.kind) + 16), "")
        << "signal " << c.signal;
  }
}

TEST(FatalSignalsDeathTest, ABadAccessCarriesTheAddressAndTheRegisters) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        port::CatchFatalSignals([](const port::FatalSignal& fatal) {
          // Unknown registers are accepted, but once reported as known, both must be non-zero.
          const bool registers = !fatal.registersKnown || (fatal.instruction != 0 && fatal.stackPointer != 0);
          port::ExitNow(fatal.faultAddress == reinterpret_cast<const void*>(16) && registers ? 42 : 1);
        });
        touchBadAddress();
      },
      ::testing::ExitedWithCode(42), "");
}

// The abort enters the handler, which then faults itself. The child must die of that SIGSEGV, not
// re-enter the handler or hang.
TEST(FatalSignalsDeathTest, AFaultInsideTheHandlerEndsTheProcessByTheSignal) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        port::CatchFatalSignals(&crashInHandler);
        std::raise(SIGABRT);
      },
      ::testing::KilledBySignal(SIGSEGV), "");
}

// If exit handlers ran, the registered one would end the child with 9 instead of 3.
TEST(FatalSignalsDeathTest, ExitNowSkipsExitHandlers) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        std::atexit([] { std::_Exit(9); });
        port::ExitNow(3);
      },
      ::testing::ExitedWithCode(3), "");
}

}  // namespace
