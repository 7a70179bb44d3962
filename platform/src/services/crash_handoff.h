// The crash hand-off: a block describing the process, filled when a fatal signal arrives
// and handed to the crash reporter "Crashpost" beside the program, after which the log is
// written and the process ends with exit code 4660.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace services {

inline constexpr int kCrashExitCode = 4660;

struct CrashInfo {
  QString texts[4];
  WORD value5 = 0;
  WORD value6 = 0;
  DWORD value7 = 0;
  BOOL flag8 = FALSE;
  BOOL flag9 = FALSE;
  DWORD value10 = 0;
  DWORD value11 = 0;
  std::intptr_t codeAddress = 0;
};

// Builds the block (once per process) and installs the handlers; false when the handlers
// could not be installed. The reporter is looked for only in `reporterFolder`.
ZV_TEST_API bool InstallCrashHandoff(const CrashInfo& info, const QString& reporterFolder);
// Installs the handlers again when the block exists; false otherwise.
bool ReinstallCrashHandlers();
// Records the signed-in account in the block, when it exists.
ZV_TEST_API void SetCrashAccount(DWORD uin, const QString& account);
// The block, for tests: its bytes as they stand now (empty before installation).
ZV_TEST_API QByteArray CrashBlockSnapshot();

}  // namespace services
