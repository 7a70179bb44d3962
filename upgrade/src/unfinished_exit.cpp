/*
 * Logs the end, then exits with status 1 without running destructors or exit handlers.
 */
#include "unfinished_exit.h"

#include <cstdlib>

#include "upgrade_log.h"

namespace renewkit {

void EndUnfinished() {
  Log(QStringLiteral("升级 end!(ExitInstance)"));
  std::_Exit(kUnfinishedExitStatus);
}

}  // namespace renewkit
