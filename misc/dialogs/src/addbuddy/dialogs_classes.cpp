// The component classes of this area.
#include "addbuddy/add_buddy_mgr.h"
#include "find/finger_frame_mgr.h"
#include "frame/sundrix_classes.h"
#include "report/spiteful_report.h"
#include "settings/user_config_mgr.h"

namespace sundrix {

// The table is a function-local static, built on the first call, so the returned span stays valid
// afterwards. A further component class of this area needs its own entry with class id and name.
std::span<const ServedClass> DialogClasses() {
  using namespace dialogs;
  static const ServedClass classes[] = {
      Served<CAddBuddyMgr>(CLSID_CAddBuddyMgr, u"CAddBuddyMgr"),
      Served<CContactFingerFrameMgr>(CLSID_CContactFingerFrameMgr, u"CContactFingerFrameMgr"),
      Served<CUserConfigMgr>(CLSID_CUserConfigMgr, u"CUserConfigMgr"),
      Served<CSpitefulReport>(CLSID_CSpitefulReport, u"CSpitefulReport"),
  };
  return classes;
}

}  // namespace sundrix
