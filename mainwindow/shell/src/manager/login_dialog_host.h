// The login dialog as the manager drives it.
#pragma once

#include <memory>

#include "manager/shell_hosts.h"

namespace homedeck {

std::unique_ptr<LoginDialogHost> NewLoginDialogHost();

}  // namespace homedeck
