// The component class of the automatic reconnection.
#include "module/notibar_classes.h"
#include "reconnect/reconnect_mgr.h"

namespace notibar {

std::span<const ServedClass> ReconnectClasses() {
  static const ServedClass classes[] = {
      {&CLSID_CReconnectMgr, u"CReconnectMgr", ComModule::CreateLocked<CReconnectMgr, g_moduleLock>},
  };
  return classes;
}

}  // namespace notibar
