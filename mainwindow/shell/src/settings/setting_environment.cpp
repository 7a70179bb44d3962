/*
 * Assembles the surroundings the settings component runs in: services, user and screen width are
 * functions that are asked at the time of use, while the launcher, the desktop entry and the
 * registry path are worked out once, here.
 */
#include "settings/setting_environment.h"

#include "kernel/contacts/contact_util.h"
#include "manager/homedeck_service.h"
#include "port/ui/winuser.h"
#include "settings/autostart.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace homedeck {

SettingEnvironment DefaultEnvironment() {
  SettingEnvironment environment;
  environment.services = PlatformService;
  // A function, not a stored number, because the Uin is 0 until sign-in.
  environment.selfUin = [] { return ContactUtil::GetSelfUin(PlatformService); };
  environment.screenWidth = [] { return GetSystemMetrics(SM_CXSCREEN); };
  environment.launcher = autostart::DefaultLauncher();
  environment.autostartEntry = autostart::DefaultEntryPath();
  // The launcher keeps the all-user registry in this file.
  environment.registryFile =
      StorageBase::File::ConvertToPureFile(QString::fromUtf16(PathAlias::GlobalDataRegistry) + u"global.db"_s);
  return environment;
}

}  // namespace homedeck
