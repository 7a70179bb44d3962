// Facts about another process of this machine and ending it: its executable, its owner, and
// the two signals that ask it to end and make it end.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace port {

// Full path of the process's executable, also when that file has been replaced or removed since
// the process started; empty when it cannot be read.
ZV_API QString ProcessExecutable(DWORD processId);
// The user the process runs as; ~0u when unknown.
ZV_API unsigned ProcessUserId(DWORD processId);
// Asks the process to end (SIGTERM), or ends it (SIGKILL) with `force`; false when the
// signal could not be sent.
ZV_API bool TerminateProcessById(DWORD processId, bool force);

}  // namespace port
