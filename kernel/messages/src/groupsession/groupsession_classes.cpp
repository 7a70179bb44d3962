// The component classes of the group sessions and the group message router.
#include "groupsession/group_router.h"
#include "groupsession/group_session.h"
#include "groupsession/group_session_mgr.h"
#include "kernel_classes.h"

namespace kernel {

std::span<const ServedClass> MessagesGroupSessionClasses() {
  static const ServedClass classes[] = {
      {&groupsession::CLSID_CGroupSessionMgr, u"CGroupSessionMgr", CreateServed<groupsession::CGroupSessionMgr>},
      {&groupsession::CLSID_CGroupSession, u"CGroupSession", nullptr},
      {&groupsession::CLSID_CGroupTOCProtocolCenter, u"CGroupTOCProtocolCenter",
       CreateServed<groupsession::CGroupTOCProtocolCenter>},
  };
  return classes;
}

}  // namespace kernel
