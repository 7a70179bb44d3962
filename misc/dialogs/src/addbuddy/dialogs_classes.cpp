// The component classes of this area.
#include "addbuddy/add_buddy_mgr.h"
#include "frame/sundrix_classes.h"

namespace sundrix {

std::span<const ServedClass> DialogClasses() {
  using namespace dialogs;
  static const ServedClass classes[] = {
      Served<CAddBuddyMgr>(CLSID_CAddBuddyMgr, u"CAddBuddyMgr"),
  };
  return classes;
}

}  // namespace sundrix
