/*
 * Asks the group for a Uin's two role flags and folds them into one number, counting failure as
 * plain member.
 */
#include "groupmgmt/group_roles.h"

#include "groupmgmt/member_records.h"
#include "interfaces/group.h"

namespace homedeck::groupmgmt {

int RoleOf(IGroup* group, DWORD uin) {
  BOOL admin = FALSE;
  BOOL owner = FALSE;
  if (!group || FAILED(group->GetMemberRole(uin, &admin, &owner))) return kRoleMember;
  return RoleFromFlags(admin != FALSE, owner != FALSE);
}

}  // namespace homedeck::groupmgmt
