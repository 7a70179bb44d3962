/*
 * Answers questions about groups by looking the group up in the group service and reading a value
 * from its info record or from the group itself; nothing is cached here. FindGroup and
 * FindGroupInfo yield a null pointer when the service, the group or the record is missing, and
 * their callers turn that into an empty text, 0 or a default of their own. Questions about
 * members' names, status and memberships go through the shared member_lookups templates.
 */
#include "kernel/web/group_util.h"

#include <vector>

#include "interfaces/group_mgr.h"
#include "kernel/groups/group.h"
#include "member_lookups.h"
#include "port/bstr.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace {

ComPtr<IGroup> FindGroup(const ServiceSource& services, DWORD groupId) {
  ComPtr<IGroup> group;
  if (const auto groups = FindService<IGroupMgr>(services)) (void)groups->GetGroup(groupId, group.Put());
  return group;
}

ComPtr<IBaseData> FindGroupInfo(const ServiceSource& services, DWORD groupId) {
  ComPtr<IBaseData> info;
  if (const ComPtr<IGroup> group = FindGroup(services, groupId)) (void)group->GetInfo(info.Put());
  return info;
}

BYTE InfoByte(const ServiceSource& services, DWORD groupId, LPCWSTR key, BYTE fallback) {
  BYTE value = fallback;
  const ComPtr<IBaseData> info = FindGroupInfo(services, groupId);
  // A failed read returns `fallback` itself rather than `value`, which the call might have
  // changed.
  if (!info || FAILED(info->GetByte(key, &value))) return fallback;
  return value;
}

// The ids of the group service's list, in list order.
std::vector<DWORD> GroupIds(IGroupMgr* groups) {
  ComPtr<IBaseArray> list;
  if (FAILED(groups->GetGroupList(list.Put()))) return {};
  return BaseData::DwordsOf(list.get());
}

}  // namespace

namespace GroupUtil {

QString GetGroupType(DWORD code) {
  static const char16_t* const kTypes[] = {
      u"指数", u"A股",      u"B股",      u"中小板",   u"创业板",   u"基金",     u"债券",         u"权证",
      u"港股", u"大盘分析", u"个股交流", u"技术探讨", u"证券投资", u"机构券商", u"期货黄金外汇", u"其他"};
  // Codes start at 1: 1 gives the first entry, 16 the last, and 0 or 17 an empty text.
  if (code < 1 || code > std::size(kTypes)) return {};
  return QString::fromUtf16(kTypes[code - 1]);
}

QString GetGroupName(const ServiceSource& services, DWORD groupId) {
  if (groupId == 0) return {};
  QString name;
  if (const ComPtr<IBaseData> info = FindGroupInfo(services, groupId))
    (void)BaseData::GetStr(info.get(), u"strGroupName", name);
  // A group that is unknown or has no name goes by its number, so only id 0 gives an empty text.
  return name.isEmpty() ? QString::number(groupId) : name;
}

QString GetGroupNameWithId(const ServiceSource& services, DWORD groupId) {
  if (groupId == 0) return {};
  // Both texts go in with one arg call, so a "%2" within a group's name is not taken for a
  // placeholder. Group 123 without a name reads "123(123)".
  return u"%1(%2)"_s.arg(GetGroupName(services, groupId), QString::number(groupId));
}

void GetGroupInfo(const ServiceSource& services, DWORD groupId, IBaseData** info) {
  if (!info) return;
  if (ComPtr<IBaseData> record = FindGroupInfo(services, groupId)) {
    // The caller must pass in null or a reference it owns: that one is released here, and the new
    // record's reference passes to the caller. Without a record `*info` stays as it was.
    if (*info) (*info)->Release();
    *info = record.Detach();
  }
}

BYTE GetGroupRecvMsgType(const ServiceSource& services, DWORD groupId) {
  return InfoByte(services, groupId, u"cReceiveMsgType", 0);
}

BYTE CombinePriorRecvMsgType(BYTE prior, BYTE receive) {
  // The group's own setting counts only under prior 5; priors 7, 6 and 8 give 4, 0 and 2 whatever
  // `receive` holds. 255 means there is no valid combination, as for prior 5 with receive 3.
  switch (prior) {
    case 7:
      return 4;
    case 6:
      return 0;
    case 8:
      return 2;
    case 5:
      return (receive == 0 || receive == 1 || receive == 2 || receive == 4) ? receive : 255;
    default:
      return 255;
  }
}

BYTE GetGroupPriorRecvMsgType(const ServiceSource& services, DWORD groupId) {
  const ComPtr<IBaseData> info = FindGroupInfo(services, groupId);
  if (!info) return 255;
  BYTE prior = 5;
  BYTE receive = 0;
  // A record with neither setting combines the defaults 5 and 0 into 0, whereas a missing record
  // has already answered 255.
  if (FAILED(info->GetByte(u"cPriorRevMsgType", &prior))) prior = 5;
  if (FAILED(info->GetByte(u"cReceiveMsgType", &receive))) receive = 0;
  return CombinePriorRecvMsgType(prior, receive);
}

BYTE CommonPriorRecvMsgType(std::span<const std::optional<BYTE>> priorities) {
  BYTE answer = 5;
  for (const std::optional<BYTE>& prior : priorities) {
    if (!prior) return 5;
    const BYTE before = answer;
    answer = *prior;
    // 5 is both the start value and the answer for "nothing in common", so leading 5s are passed
    // over: {5, 7} gives 7, while {7, 5} and {7, 6} give 5. An empty list gives 5 as well.
    if (before != 5 && before != answer) return 5;
  }
  return answer;
}

BYTE GetCommonPriorRecvMsgType(const ServiceSource& services) {
  const auto groups = FindService<IGroupMgr>(services);
  if (!groups) return 5;
  std::vector<std::optional<BYTE>> priorities;
  for (DWORD id : GroupIds(groups.get())) {
    ComPtr<IGroup> group;
    // A group that cannot be fetched takes no part in the comparison.
    if (FAILED(groups->GetGroup(id, group.Put())) || !group) continue;
    ComPtr<IBaseData> info;
    BYTE prior = 0;
    if (FAILED(group->GetInfo(info.Put())) || !info) {
      // An empty entry makes CommonPriorRecvMsgType answer 5, so the remaining groups need not be
      // read.
      priorities.emplace_back();
      break;
    }
    // A group whose record lacks the setting reads as the neutral 5.
    priorities.emplace_back(SUCCEEDED(info->GetByte(u"cPriorRevMsgType", &prior)) ? prior : BYTE(5));
  }
  return CommonPriorRecvMsgType(priorities);
}

BOOL GetGroupMemberFlg(const ServiceSource& services, DWORD groupId) {
  return InfoByte(services, groupId, u"btGroupMemberFlg", 0) == 1;
}

DWORD GetGroupAdminUin(const ServiceSource& services, DWORD groupId) {
  DWORD uin = 0;
  if (const ComPtr<IGroup> group = FindGroup(services, groupId); !group || FAILED(group->GetOwnerUin(&uin))) return 0;
  return uin;
}

BOOL GetGroupIdList(const ServiceSource& services, DWORD uin, std::set<DWORD>& ids) {
  // Cleared first because the answer is whether the set ends up non-empty; a leftover id would
  // read as a membership.
  ids.clear();
  const auto groups = FindService<IGroupMgr>(services);
  if (!groups) return FALSE;
  return member_lookups::CollectMemberships(groups.get(), &IGroupMgr::GetGroup, GroupIds(groups.get()), uin, ids);
}

QString GetGroupMemberName(const ServiceSource& services, DWORD groupId, DWORD uin) {
  return member_lookups::MemberName(FindGroup(services, groupId), uin);
}

WORD GetGroupMemberStatus(const ServiceSource& services, DWORD groupId, DWORD uin) {
  return member_lookups::AskMember(FindGroup(services, groupId), &IGroup::GetMemberStatus, uin);
}

WORD GetGroupMemberHeadIndex(const ServiceSource& services, DWORD groupId, DWORD uin) {
  return member_lookups::AskMember(FindGroup(services, groupId), &IGroup::GetMemberHeadIndex, uin);
}

}  // namespace GroupUtil

namespace ContactUtil {

DWORD GetUserRoomId(const ServiceSource& services, DWORD uin, DWORD groupId) {
  DWORD room = 0;
  ComPtr<IBaseData> member;
  const ComPtr<IGroup> group = FindGroup(services, groupId);
  // Any failed step gives 0, which a caller cannot tell from a stored room id of 0.
  if (!group || FAILED(group->GetMemberInfo(uin, member.Put())) || !member ||
      FAILED(member->GetDword(u"dwGroupMemRoomId", &room)))
    return 0;
  return room;
}

QString GetRoomName(const ServiceSource& services, DWORD roomId, DWORD groupId) {
  QString name;
  ComPtr<IBaseData> room;
  const ComPtr<IGroup> group = FindGroup(services, groupId);
  if (group && SUCCEEDED(group->GetRoom(roomId, room.Put())) && room)
    (void)BaseData::GetStr(room.get(), u"strRoomName", name);
  return name;
}

}  // namespace ContactUtil
