/*
 * Decides which of two list members goes first. MemberGoesBefore gathers the facts of both from
 * the services at each call and hands them to FactsGoBefore, which tries one rule after another
 * until one tells them apart. Nothing is cached, so a sort repeats these lookups for each
 * comparison.
 */
#include "sidebar/member_order.h"

#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "kernel/contacts/contact_order.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"

namespace talkpane {

namespace {

constexpr WORD kBusy = 5;

// Statuses 1, 2 and 3 in that order, every other status after them alike.
int StatusClass(WORD status) { return status >= 1 && status <= 3 ? status : 4; }

}  // namespace

MemberFacts GatherMemberFacts(const ServiceSource& services, DWORD uin, DWORD group, bool roles) {
  MemberFacts facts;
  facts.uin = uin;
  (void)ContactUtil::GetContactStatus(services, uin, facts.status);
  facts.name = ContactUtil::GetContactNameEx(services, uin);
  if (facts.name.isEmpty()) facts.name = QString::number(uin);
  if (!roles) return facts;
  ComPtr<IGroupMgr> groups = FindService<IGroupMgr>(services);
  ComPtr<IGroup> object;
  BOOL admin = FALSE;
  BOOL owner = FALSE;
  // When the group or the role can't be read, both marks stay false and the member ranks as an
  // ordinary one.
  if (groups && SUCCEEDED(groups->GetGroup(group, object.Put())) && object &&
      SUCCEEDED(object->GetMemberRole(uin, &admin, &owner))) {
    facts.admin = admin != FALSE;
    facts.owner = owner != FALSE;
  }
  return facts;
}

bool FactsGoBefore(const MemberFacts& a, const MemberFacts& b, DWORD selfUin) {
  const int classA = StatusClass(a.status);
  const int classB = StatusClass(b.status);
  if (classA != classB) return classA < classB;
  const bool aSelf = a.uin == selfUin;
  const bool bSelf = b.uin == selfUin;
  // This runs after the class check, so the own account with status 5 passes an owner with status
  // 7 (both class 4) but stays behind a member with status 1.
  if (a.status == kBusy && aSelf) return !bSelf;
  if (b.status == kBusy && bSelf) return false;
  if (a.owner != b.owner) return a.owner;
  if (a.admin != b.admin) return a.admin;
  if (aSelf != bSelf) return aSelf;
  // Both entries are the own account here. Neither goes before the other, as a sort predicate must
  // answer false for equals.
  if (bSelf) return false;
  return ContactUtil::NameLess(a.name, a.uin, b.name, b.uin);
}

bool MemberGoesBefore(const ServiceSource& services, const MemberEntry& a, const MemberEntry& b) {
  const bool roles = a.roles != 0;
  return FactsGoBefore(GatherMemberFacts(services, a.uin, a.group, roles),
                       GatherMemberFacts(services, b.uin, a.group, roles), ContactUtil::GetSelfUin(services));
}

}  // namespace talkpane
