// The component class of the tray manager.
#include "manager/notibar_mgr.h"
#include "module/notibar_classes.h"

namespace notibar {

std::span<const ServedClass> ManagerClasses() {
  static const ServedClass classes[] = {
      {&CLSID_CDORNotibarMgr, u"CDORNotibarMgr", ComModule::CreateLocked<CDORNotibarMgr, g_moduleLock>},
  };
  return classes;
}

}  // namespace notibar
