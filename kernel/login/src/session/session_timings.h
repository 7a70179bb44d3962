// The intervals and outside checks of the session machinery in one place, so that tests can
// shorten the waits, stand in for the operating system's network answers and see the quit
// order. Main thread.
#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

struct SessionTimings {
  UINT keepAliveMs = 60000;
  UINT netCheckMs = 3000;
  // Retries of the login commands 1 to 3; unset leaves the sender's defaults (3 tries, 5 s).
  std::optional<BYTE> loginRetryLimit;
  std::optional<DWORD> loginRetryIntervalSec;
  // Retries of the keep-alive.
  BYTE keepAliveRetryLimit = 3;
  DWORD keepAliveRetryIntervalSec = 5;
  // Network detection.
  int detectConnectTimeoutMs = 3000;
  int detectEchoTimeoutMs = 2000;
  // Message cache release period.
  UINT cacheFireMs = 100;
  // The operating system's answers.
  std::function<int()> isNetConnectionOK;
  std::function<int(DWORD address)> isRouteChanged;
  // Ends the program's message loop (queued, so the caller finishes first).
  std::function<void()> postQuit;
};

// The process's timings; defaults are the production values.
ZV_TEST_API SessionTimings& Timings();
// Back to the production values.
ZV_TEST_API void ResetTimings();

// Where the per-user folders go; empty asks the system (documents and application data).
struct UserFolderBases {
  QString documents;
  QString appData;
};
ZV_TEST_API UserFolderBases& FolderBases();
