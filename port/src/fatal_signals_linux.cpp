/*
 * Routes fatal signals to one registered handler, passing the signal's kind, the thread and, on
 * x86-64, the key registers. CatchFatalSignals stores the handler before it installs the signal
 * actions, so a signal arriving in between finds it. The handler runs at most once per process;
 * after that the default action applies.
 */
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "port/fatal_signals.h"

namespace port {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS};
constexpr std::size_t kAltStackSize = 64 * 1024;

std::atomic<FatalSignalHandler> g_handler{nullptr};
std::atomic<bool> g_running{false};

FatalKind KindOf(int signal) {
  switch (signal) {
    case SIGSEGV:
    case SIGBUS:
      return FatalKind::kAccess;
    case SIGILL:
      return FatalKind::kIllegalInstruction;
    case SIGFPE:
      return FatalKind::kArithmetic;
    case SIGABRT:
      return FatalKind::kAbort;
    default:
      return FatalKind::kOther;
  }
}

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
  const FatalSignalHandler handler = g_handler.load();
  // The flag is never reset and is shared by all threads, so a second fatal signal takes this
  // branch wherever it is raised.
  if (g_running.exchange(true) || !handler) {
    // A fault inside the handler: let the default action end the process.
    ::signal(signal, SIG_DFL);
    return;
  }
  FatalSignal fatal;
  fatal.kind = KindOf(signal);
  fatal.details = info;
  if (info && fatal.kind == FatalKind::kAccess) fatal.faultAddress = info->si_addr;
  fatal.threadId = static_cast<std::uint32_t>(::syscall(SYS_gettid));
  fatal.threadHandle = static_cast<std::uintptr_t>(::pthread_self());
#if defined(__x86_64__)
  if (context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
    fatal.registersKnown = true;
    fatal.instruction = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    fatal.framePointer = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RBP]);
    fatal.stackPointer = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
  }
#endif
  handler(fatal);
  ::signal(signal, SIG_DFL);  // the handler came back: the default action ends the process
}

}  // namespace

bool CatchFatalSignals(FatalSignalHandler handler) {
  g_handler = handler;
  // Allocated on the first call, reused by later ones and never freed, because a signal may need
  // it at any time. It lets the handler run after a stack overflow; sigaltstack applies to the
  // calling thread alone.
  static void* altStack = std::malloc(kAltStackSize);
  if (altStack) {
    stack_t stack{};
    stack.ss_sp = altStack;
    stack.ss_size = kAltStackSize;
    ::sigaltstack(&stack, nullptr);
  }
  struct sigaction action {};
  action.sa_sigaction = &OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  bool ok = true;
  // The sigaction call stands left of "&& ok", so one failure does not skip the signals after it.
  for (int signal : kFatalSignals) ok = ::sigaction(signal, &action, nullptr) == 0 && ok;
  return ok;
}

// Leaves without running atexit handlers or static destructors and without flushing stdio buffers.
void ExitNow(int code) noexcept { ::_exit(code); }

}  // namespace port
