// The manager's main window: CHomedeckDlg behind the MainWindowHost seam.
#pragma once

#include <memory>

#include "manager/shell_hosts.h"
#include "port/visibility.h"

class CHomedeckDlg;

namespace homedeck {

// Drives `window`, which the host owns; its window is made by Create.
ZV_TEST_API std::unique_ptr<MainWindowHost> NewMainWindowHost(std::unique_ptr<CHomedeckDlg> window);

}  // namespace homedeck
