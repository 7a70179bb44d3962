// The shown dialogs of one class among the program's dialogs, for the manager's tests.
#pragma once

#include <vector>

#include "lookkit/base_dlg.h"

namespace manager_test {

template <class Dialog>
std::vector<Dialog*> OpenDialogs() {
  std::vector<Dialog*> found;
  for (CBaseDlg* dialog : CBaseDlg::Dialogs())
    if (auto* match = dynamic_cast<Dialog*>(dialog); match && match->GetSafeHwnd()) found.push_back(match);
  return found;
}

}  // namespace manager_test
