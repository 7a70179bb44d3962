// Kernel's everyday questions about groups, their members and rooms. Each call looks the
// group service up anew, holds nothing and answers a fixed fall-back when something is missing.
#pragma once

#include <optional>
#include <set>
#include <span>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

struct IBaseData;

namespace GroupUtil ZV_API {

// The category text of a group category code 1..16; empty for any other code.
QString GetGroupType(DWORD code);

QString GetGroupName(DWORD groupId);        // the id as text when unknown; empty for 0
QString GetGroupNameWithId(DWORD groupId);  // "name(id)"; empty for 0
// The group's information record into *info (left untouched when there is none).
void GetGroupInfo(DWORD groupId, IBaseData** info);
BYTE GetGroupRecvMsgType(DWORD groupId);       // 0 when unknown
BYTE GetGroupPriorRecvMsgType(DWORD groupId);  // 255 when unknown
BYTE GetCommonPriorRecvMsgType();              // 5 when the groups disagree or nothing is known
BOOL GetGroupMemberFlg(DWORD groupId);
DWORD GetGroupAdminUin(DWORD groupId);
// Empties `groups` and fills it with the groups `uin` is a member of; TRUE when not empty.
BOOL GetGroupIdList(DWORD uin, std::set<DWORD>& groups);
QString GetGroupMemberName(DWORD groupId, DWORD uin);
WORD GetGroupMemberStatus(DWORD groupId, DWORD uin);
WORD GetGroupMemberHeadIndex(DWORD groupId, DWORD uin);

// The receive mode from a group's priority setting and receive setting.
BYTE CombinePriorRecvMsgType(BYTE prior, BYTE receive);
// The priority setting shared by all groups, in list order: nullopt stands for a group
// without an information record. 5 when any two differ or a record is missing.
BYTE CommonPriorRecvMsgType(std::span<const std::optional<BYTE>> priorities);

}  // namespace ZV_API

namespace ContactUtil ZV_API {
DWORD GetUserRoomId(DWORD uin, DWORD groupId);     // 0 when unknown
QString GetRoomName(DWORD roomId, DWORD groupId);  // empty when unknown
}  // namespace ZV_API
