/*
 * Holds the process-wide settings of the session code, created on first use and never deleted, so
 * they stay usable during shutdown.
 */
#include "session_timings.h"

#include <QCoreApplication>

#include "network/net_helper.h"
#include "port/post_to_main.h"

namespace {
SessionTimings Defaults() {
  SessionTimings t;
  t.isNetConnectionOK = [] { return UtilNetWorkHelper::IsNetConnectionOK(); };
  t.isRouteChanged = [](DWORD address) { return UtilNetWorkHelper::IsRouteChanged(address); };
  t.postQuit = [] {
    port::PostToMain(QCoreApplication::instance(), [](QCoreApplication&) { QCoreApplication::quit(); });
  };
  return t;
}
}  // namespace

SessionTimings& Timings() {
  static SessionTimings* timings = new SessionTimings(Defaults());
  return *timings;
}

// Assigns in place, so references from Timings() stay valid; FolderBases() is not reset.
void ResetTimings() { Timings() = Defaults(); }

UserFolderBases& FolderBases() {
  static UserFolderBases* bases = new UserFolderBases;
  return *bases;
}
