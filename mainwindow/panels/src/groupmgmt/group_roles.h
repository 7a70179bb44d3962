// Roles in a group as the group object reports them.
#pragma once

#include "port/types.h"

struct IGroup;

namespace homedeck::groupmgmt {

// 2 owner, 1 administrator, 0 member (also for a Uin that is not a member or no group).
int RoleOf(IGroup* group, DWORD uin);
// Administrators and the owner may change the group.
inline bool MayManage(int role) { return role != 0; }

}  // namespace homedeck::groupmgmt
