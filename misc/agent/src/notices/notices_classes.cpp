// The component classes of this area.
#include "frame/sundrix_classes.h"
#include "notices/msg_filters.h"
#include "notices/pop_tip_mgr.h"
#include "notices/sys_msg_tips.h"

namespace sundrix {

// The span points into a static table, so it stays valid after the call and callers need not copy
// it.
std::span<const ServedClass> NoticeClasses() {
  using namespace notices;
  // Built on the first call and shared by later ones.
  static const ServedClass classes[] = {
      Served<CSysMsgTip>(CLSID_CSysMsgTip, u"CSysMsgTip"),
      Served<CSysMsgPrompt>(CLSID_CSysMsgPrompt, u"CSysMsgPrompt"),
      Served<CDORPopTipMgr>(CLSID_CDORPopTipMgr, u"CDORPopTipMgr"),
      Served<CMsgChainFilter>(CLSID_CMsgChainFilter, u"CMsgChainFilter"),
      Served<CSoundFilter>(CLSID_CSoundFilter, u"CSoundFilter"),
  };
  return classes;
}

}  // namespace sundrix
