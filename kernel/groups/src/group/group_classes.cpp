// The component classes of the group object and its managers. The group list manager makes
// and binds group objects itself; the class objects serve creation by identifier.
#include "group/group_adm_mgr.h"
#include "group/group_info_mgr.h"
#include "group/group_member_mgr.h"
#include "group/group_object.h"
#include "group/group_room_mgr.h"
#include "kernel_classes.h"

namespace kernel {

std::span<const ServedClass> GroupsGroupClasses() {
  static const ServedClass classes[] = {
      {&CLSID_CGroup, u"CGroup", CreateServed<groups::CGroup>},
      {&CLSID_CGroupInfoMgr, u"CGroupInfoMgr", CreateServed<groups::CGroupInfoMgr>},
      {&CLSID_CGroupMemberMgr, u"CGroupMemberMgr", CreateServed<groups::CGroupMemberMgr>},
      {&CLSID_CGroupAdmMgr, u"CGroupAdmMgr", CreateServed<groups::CGroupAdmMgr>},
      {&CLSID_CGroupRoomMgr, u"CGroupRoomMgr", CreateServed<groups::CGroupRoomMgr>},
  };
  return classes;
}

}  // namespace kernel
