// A group's information and member managers; null when the group is null or cannot hand one out.
#pragma once

#include "interfaces/group.h"
#include "interfaces/group_managers.h"
#include "port/com.h"

namespace grouplist {

inline ComPtr<IGroupInfoMgr> InfoOf(IGroup* group) {
  ComPtr<IGroupInfoMgr> info;
  if (!group || FAILED(group->GetInfoMgr(info.Put()))) return {};
  return info;
}

inline ComPtr<IGroupMemberMgr> MembersOf(IGroup* group) {
  ComPtr<IGroupMemberMgr> members;
  if (!group || FAILED(group->GetMemberMgr(members.Put()))) return {};
  return members;
}

}  // namespace grouplist
