/*
 * Lists the recorder as the module's one served class, tied to the module's lock count.
 */
#include "module/clipvault_classes.h"

#include "interfaces/clipvault.h"
#include "recorder/clipvault_mgr.h"

namespace clipvault {

std::span<const ComModule::ServedClass> ClipvaultClasses() {
  // Static because the returned span only points at the array.
  static const ComModule::ServedClass classes[] = {
      ComModule::AggregableClass<CClipvaultMgr, g_moduleLock>(CLSID_CClipvaultMgr, u"CClipvaultMgr"),
  };
  return classes;
}

}  // namespace clipvault
