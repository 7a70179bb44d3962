// The component classes of this part of Homedeck.
#include "manager/homedeck_classes.h"
#include "manager/homedeck_manager.h"
#include "settings/homedeck_setting.h"

namespace homedeck {

std::span<const ServedClass> ShellClasses() {
  static const ServedClass classes[] = {
      {&CLSID_CHomedeckMgr, u"CHomedeckMgr", ComModule::CreateLocked<CHomedeckMgr, g_moduleLock>},
      {&CLSID_CHomedeckSetting, u"CHomedeckSetting", CreateServed<CHomedeckSetting>},
  };
  return classes;
}

}  // namespace homedeck
