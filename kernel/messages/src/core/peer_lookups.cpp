/*
 * Answers questions about a peer by asking the contact, group and discussion services found
 * through the caller's source. A missing service or a failed query is not reported: it shows as an
 * empty name, a false answer or an empty set, and the setters then do nothing. The two functions
 * for shared groups and discussions walk the lists with ForEachElement and test the members with
 * HoldsMember.
 */
#include "peer_lookups.h"

#include "interfaces/black_list.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_relation.h"
#include "interfaces/contact_status.h"
#include "interfaces/recent_contacts.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "shared/base_data.h"

namespace peer_lookups {

namespace {

// A null array, or one that cannot be counted, is treated as empty. The visitor has no way to end
// the walk early.
template <typename Visit>
void ForEachElement(IBaseArray* array, Visit visit) {
  UINT count = 0;
  if (!array || FAILED(array->GetCount(&count))) return;
  for (UINT i = 0; i < count; ++i) visit(i);
}

// The key names the member's number field, which differs between groups and discussions. After a
// match the remaining indexes are still visited, but the test of found keeps them from being read.
bool HoldsMember(IBaseArray* members, const char16_t* key, DWORD uin) {
  bool found = false;
  ForEachElement(members, [&](UINT i) {
    ComPtr<IBaseData> member;
    DWORD value = 0;
    if (!found && SUCCEEDED(members->GetData(i, member.Put())) && member && SUCCEEDED(member->GetDword(key, &value)))
      found = value == uin;
  });
  return found;
}

}  // namespace

DWORD SelfUin(const ServiceSource& services) { return ContactUtil::GetSelfUin(services); }

// For anyone but the user an unknown name stays empty, which lets ContactName put the number in
// its place.
QString ContactNameEx(const ServiceSource& services, DWORD uin) {
  const auto info = FindService<IContactInfoCore>(services);
  ComPtr<IBaseData> record;
  QString name;
  if (info && SUCCEEDED(info->GetContactInfo(uin, 1, record.Put())) && record)
    (void)BaseData::GetStr(record.get(), u"strName", name);
  // The own user may have no contact record of his own: his lines are named as his chat
  // window names them.
  if (name.isEmpty() && uin != 0 && uin == SelfUin(services)) return ContactUtil::GetContactNameEx(services, uin);
  return name;
}

// For 12345 without a known name the result is "12345", so it is never empty.
QString ContactName(const ServiceSource& services, DWORD uin) {
  const QString name = ContactNameEx(services, uin);
  return name.isEmpty() ? QString::number(uin) : name;
}

bool IsBuddy(const ServiceSource& services, DWORD uin) { return ContactUtil::IsBuddy(services, uin); }

// If the black list cannot be asked, the peer counts as not blocked.
bool IsBlocked(const ServiceSource& services, DWORD uin) {
  const auto rights = FindService<IRightInfoMgr>(services);
  BOOL blocked = 0, buddy = 0;
  if (!rights || FAILED(rights->IsInBlackList(uin, &blocked, &buddy))) return false;
  // Both the black list's own buddy flag and the contact list must deny that the peer is a buddy;
  // either one lifts the block.
  return blocked && !buddy && !IsBuddy(services, uin);
}

DWORD RelationType(const ServiceSource& services, DWORD uin) { return ContactUtil::GetRelationType(services, uin); }

// Without the relation service the type is not kept, and the caller is not told.
void SetRelationType(const ServiceSource& services, DWORD uin, DWORD type) {
  if (const auto relations = FindService<IIMContactRelationMgr>(services)) (void)relations->SetRelationType(uin, type);
}

void SetTempOnline(const ServiceSource& services, DWORD uin) {
  (void)ContactUtil::MarkContactTempOnline(services, uin);
}

void AddRecent(const ServiceSource& services, DWORD uin, DWORD time) {
  if (const auto recent = FindService<IRecentCommMgr>(services))
    (void)recent->AddRecent(uin, RecentKind::kContact, time);
}

// A group that cannot be read, or whose member list is unavailable, is left out. An empty set can
// therefore also mean that the lists could not be read.
std::set<DWORD> SharedGroups(const ServiceSource& services, DWORD uin) {
  std::set<DWORD> shared;
  const auto groups = FindService<IGroupMgr>(services);
  ComPtr<IBaseArray> list;
  if (!groups || FAILED(groups->GetGroupList(list.Put())) || !list) return shared;
  ForEachElement(list.get(), [&](UINT i) {
    DWORD number = 0;
    ComPtr<IGroup> group;
    ComPtr<IBaseArray> members;
    if (SUCCEEDED(list->GetDword(i, &number)) && SUCCEEDED(groups->GetGroup(number, group.Put())) && group &&
        SUCCEEDED(group->GetMemberList(members.Put())) && HoldsMember(members.get(), u"dwUin", uin))
      shared.insert(number);
  });
  return shared;
}

// Works like SharedGroups on the discussion service, but here the members carry their number in
// "dwMemUin".
std::set<DWORD> SharedDiscussions(const ServiceSource& services, DWORD uin) {
  std::set<DWORD> shared;
  const auto discussions = FindService<IDiscussMgr>(services);
  ComPtr<IBaseArray> list;
  if (!discussions || FAILED(discussions->GetDiscussList(list.Put())) || !list) return shared;
  ForEachElement(list.get(), [&](UINT i) {
    DWORD number = 0;
    ComPtr<IDiscuss> discussion;
    ComPtr<IBaseArray> members;
    if (SUCCEEDED(list->GetDword(i, &number)) && SUCCEEDED(discussions->GetDiscuss(number, discussion.Put())) &&
        discussion && SUCCEEDED(discussion->GetMemberList(members.Put())) &&
        HoldsMember(members.get(), u"dwMemUin", uin))
      shared.insert(number);
  });
  return shared;
}

}  // namespace peer_lookups
