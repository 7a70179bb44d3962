// The manager's dialogs in the program: the shell's own message, input and pop-up boxes, the
// remark dialog, the lecture notice and the group hall, and the panels' contact-information,
// group-management and picker dialogs, the message-record dialog and the question dialogs.
#pragma once

#include <memory>

#include "manager/shell_hosts.h"
#include "port/visibility.h"

namespace homedeck {

namespace info {
class InfoServices;
}
namespace groupmgmt {
class GroupMgmtServices;
}
namespace picker {
class PickerServices;
}
namespace questions {
class QuestionServices;
}

// What the panels' dialogs work over; each one left null is the platform's.
struct PanelDialogServices {
  std::shared_ptr<info::InfoServices> info;
  std::shared_ptr<groupmgmt::GroupMgmtServices> groups;
  std::shared_ptr<picker::PickerServices> picker;
  std::shared_ptr<questions::QuestionServices> questions;
};

ZV_TEST_API std::unique_ptr<ShellDialogs> NewShellDialogs(PanelDialogServices panels = {});

}  // namespace homedeck
