#include "peer_lookups.h"

#include "interfaces/black_list.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_relation.h"
#include "interfaces/contact_status.h"
#include "interfaces/recent_contacts.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"

namespace peer_lookups {

namespace {

template <typename Visit>
void forEachElement(IBaseArray* array, Visit visit) {
  UINT count = 0;
  if (!array || FAILED(array->GetCount(&count))) return;
  for (UINT i = 0; i < count; ++i) visit(i);
}

bool holdsMember(IBaseArray* members, const char16_t* key, DWORD uin) {
  bool found = false;
  forEachElement(members, [&](UINT i) {
    ComPtr<IBaseData> member;
    DWORD value = 0;
    if (!found && SUCCEEDED(members->GetData(i, member.put())) && member && SUCCEEDED(member->GetDword(key, &value)))
      found = value == uin;
  });
  return found;
}

}  // namespace

DWORD SelfUin() { return ContactUtil::GetSelfUin(); }

QString ContactNameEx(DWORD uin) {
  ComPtr<IContactInfoCore> info;
  ComPtr<IBaseData> record;
  QString name;
  if (CsCmd::GetService(info.put()) && info && SUCCEEDED(info->GetContactInfo(uin, 1, record.put())) && record)
    (void)BaseData::GetStr(record.get(), u"strName", name);
  // The own user may have no contact record of his own: his lines are named as his chat
  // window names them.
  if (name.isEmpty() && uin != 0 && uin == SelfUin()) return ContactUtil::GetContactNameEx(uin);
  return name;
}

QString ContactName(DWORD uin) {
  const QString name = ContactNameEx(uin);
  return name.isEmpty() ? QString::number(uin) : name;
}

bool IsBuddy(DWORD uin) { return ContactUtil::IsBuddy(uin); }

bool IsBlocked(DWORD uin) {
  ComPtr<IRightInfoMgr> rights;
  BOOL blocked = 0, buddy = 0;
  if (!CsCmd::GetService(rights.put()) || !rights || FAILED(rights->IsInBlackList(uin, &blocked, &buddy))) return false;
  return blocked && !buddy && !IsBuddy(uin);
}

DWORD RelationType(DWORD uin) { return ContactUtil::GetRelationType(uin); }

void SetRelationType(DWORD uin, DWORD type) {
  ComPtr<IIMContactRelationMgr> relations;
  if (CsCmd::GetService(relations.put()) && relations) (void)relations->SetRelationType(uin, type);
}

void SetTempOnline(DWORD uin) { (void)ContactUtil::MarkContactTempOnline(uin); }

void AddRecent(DWORD uin, DWORD time) {
  ComPtr<IRecentCommMgr> recent;
  if (CsCmd::GetService(recent.put()) && recent) (void)recent->AddRecent(uin, RecentKind::kContact, time);
}

std::set<DWORD> SharedGroups(DWORD uin) {
  std::set<DWORD> shared;
  ComPtr<IGroupMgr> groups;
  ComPtr<IBaseArray> list;
  if (!CsCmd::GetService(groups.put()) || !groups || FAILED(groups->GetGroupList(list.put())) || !list) return shared;
  forEachElement(list.get(), [&](UINT i) {
    DWORD number = 0;
    ComPtr<IGroup> group;
    ComPtr<IBaseArray> members;
    if (SUCCEEDED(list->GetDword(i, &number)) && SUCCEEDED(groups->GetGroup(number, group.put())) && group &&
        SUCCEEDED(group->GetMemberList(members.put())) && holdsMember(members.get(), u"dwUin", uin))
      shared.insert(number);
  });
  return shared;
}

std::set<DWORD> SharedDiscussions(DWORD uin) {
  std::set<DWORD> shared;
  ComPtr<IDiscussMgr> discussions;
  ComPtr<IBaseArray> list;
  if (!CsCmd::GetService(discussions.put()) || !discussions || FAILED(discussions->GetDiscussList(list.put())) || !list)
    return shared;
  forEachElement(list.get(), [&](UINT i) {
    DWORD number = 0;
    ComPtr<IDiscuss> discussion;
    ComPtr<IBaseArray> members;
    if (SUCCEEDED(list->GetDword(i, &number)) && SUCCEEDED(discussions->GetDiscuss(number, discussion.put())) &&
        discussion && SUCCEEDED(discussion->GetMemberList(members.put())) &&
        holdsMember(members.get(), u"dwMemUin", uin))
      shared.insert(number);
  });
  return shared;
}

}  // namespace peer_lookups
