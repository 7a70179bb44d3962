// The parts the served manager works with: the platform core's services and the windows of
// the shell.
#include <utility>

#include "manager/login_dialog_host.h"
#include "manager/main_window_host.h"
#include "manager/shell_dialogs.h"
#include "manager/shell_hosts.h"
#include "window/homedeck_dlg.h"

namespace homedeck {

namespace {

class CoreServices final : public ManagerServices {
 public:
  explicit CoreServices(ServiceSource services) : m_services(std::move(services)) {}

  HRESULT Get(REFIID riid, void** service) override { return m_services(riid, service); }

 private:
  ServiceSource m_services;
};

}  // namespace

ShellParts NewShellParts(ServiceSource services) {
  ShellParts parts;
  parts.login = NewLoginDialogHost();
  parts.mainWindow = NewMainWindowHost(NewMainWindow());
  parts.dialogs = NewShellDialogs();
  parts.services = std::make_unique<CoreServices>(std::move(services));
  return parts;
}

}  // namespace homedeck
