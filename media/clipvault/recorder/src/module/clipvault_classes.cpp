#include "module/clipvault_classes.h"

#include "interfaces/clipvault.h"
#include "recorder/clipvault_mgr.h"

namespace clipvault {

std::span<const ServedClass> ClipvaultClasses() {
  static const ServedClass classes[] = {
      Served<CClipvaultMgr>(CLSID_CClipvaultMgr, u"CClipvaultMgr"),
  };
  return classes;
}

}  // namespace clipvault
