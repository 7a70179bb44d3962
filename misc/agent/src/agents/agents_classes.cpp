// The component classes of this area.
#include "agents/buddy_msg_agent.h"
#include "agents/group_msg_agent.h"
#include "agents/group_sys_msg.h"
#include "frame/sundrix_classes.h"

namespace sundrix {

std::span<const ServedClass> AgentClasses() {
  using namespace agents;
  // The table is built on the first call and lives until the program ends, so the span returned
  // over it stays valid for the caller.
  static const ServedClass classes[] = {
      Served<CBuddyMsgAgent>(CLSID_CBuddyMsgAgent, u"CBuddyMsgAgent"),
      Served<CGroupMsgAgent>(CLSID_CGroupMsgAgent, u"CGroupMsgAgent"),
      Served<CDORGroupSysMsg>(CLSID_CDORGroupSysMsg, u"CDORGroupSysMsg"),
  };
  return classes;
}

}  // namespace sundrix
