// The main window's modeless dialogs in the program: the own-profile dialog of the panels,
// the message manager of the records and the stock precaution dialog.
#pragma once

#include <memory>

#include "port/visibility.h"
#include "window/main_dialogs.h"

namespace homedeck {

namespace info {
class InfoServices;
}

// Over the platform's information services when `info` is null.
ZV_TEST_API std::unique_ptr<MainDialogs> NewMainDialogs(std::shared_ptr<info::InfoServices> info = nullptr);

}  // namespace homedeck
