// Stand-ins for the other areas' dialogs until those classes are connected: the process's
// message box; every other request is refused quietly.
#pragma once

#include <memory>

#include "manager/shell_hosts.h"

namespace homedeck {

std::unique_ptr<ShellDialogs> NewPlaceholderDialogs();

}  // namespace homedeck
