// The component classes of this area.
#include "frame/sundrix_classes.h"
#include "misc/hot_key_mgr.h"
#include "misc/misc_app.h"

namespace sundrix {

std::span<const ServedClass> MiscClasses() {
  static const ServedClass classes[] = {
      Served<CDORIMiscApp>(CLSID_CDORIMiscApp, u"CDORIMiscApp"),
      Served<CHotKeyMgr>(CLSID_CHotKeyMgr, u"CHotKeyMgr"),
  };
  return classes;
}

}  // namespace sundrix
