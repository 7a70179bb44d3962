// Stand-ins for the dialogs of areas not connected yet (message records, questions): every
// request is refused quietly. The program serves the shell's and the panels' dialogs itself
// (NewShellDialogs) and takes only the message-record and question dialogs from here.
#pragma once

#include <memory>

#include "manager/shell_hosts.h"

namespace homedeck {

std::unique_ptr<ShellDialogs> NewPlaceholderDialogs();

}  // namespace homedeck
