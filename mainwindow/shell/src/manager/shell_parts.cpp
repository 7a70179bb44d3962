// The parts the served manager works with: the platform core's services and the windows of
// the shell.
#include "manager/login_dialog_host.h"
#include "manager/main_window_host.h"
#include "manager/shell_dialogs.h"
#include "manager/shell_hosts.h"
#include "shared/cs_cmd.h"
#include "window/homedeck_dlg.h"

namespace homedeck {

namespace {

class CoreServices final : public ManagerServices {
 public:
  HRESULT Get(REFIID riid, void** service) override {
    if (!service) return E_POINTER;
    *service = nullptr;
    return CsCmd::GetService(riid, service) ? S_OK : E_FAIL;
  }
};

}  // namespace

ShellParts NewShellParts() {
  ShellParts parts;
  parts.login = NewLoginDialogHost();
  parts.mainWindow = NewMainWindowHost(NewMainWindow());
  parts.dialogs = NewShellDialogs();
  parts.services = std::make_unique<CoreServices>();
  return parts;
}

}  // namespace homedeck
