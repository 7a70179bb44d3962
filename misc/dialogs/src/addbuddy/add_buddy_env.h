// What the add-contact dialogs reach outside themselves: the core's services and Kernel's
// contact helpers. Tests replace the parts.
#pragma once

#include <functional>

#include <QString>

#include "frame/module_services.h"

class CWnd;

namespace sundrix::dialogs {

struct AddBuddyEnvironment {
  ServiceSource lookUp = LookUpService;
  std::function<DWORD()> selfUin;
  std::function<DWORD(DWORD)> relationType;  // 1 a buddy
  std::function<bool(DWORD)> isBlocked;      // on the black list and not a buddy
  std::function<QString(DWORD)> contactName;

  static AddBuddyEnvironment Platform();
};

// Runs the new-folder dialog over a dialog; its folder list is filled again afterwards.
using NewFolderRunner = std::function<void(CWnd* parent)>;

}  // namespace sundrix::dialogs
