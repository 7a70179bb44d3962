// Kernel's everyday questions about groups, their members and rooms. Each call looks the
// group service up anew through the caller's source, holds nothing and answers a fixed
// fall-back when something is missing.
#pragma once

#include <optional>
#include <set>
#include <span>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IBaseData;

namespace GroupUtil {

// The category text of a group category code 1..16; empty for any other code.
ZV_API QString GetGroupType(DWORD code);

// The id as text when unknown; empty for 0.
ZV_API QString GetGroupName(const ServiceSource& services, DWORD groupId);
ZV_TEST_API QString GetGroupNameWithId(const ServiceSource& services, DWORD groupId);  // "name(id)"; empty for 0
// The group's information record into *info (left untouched when there is none).
ZV_API void GetGroupInfo(const ServiceSource& services, DWORD groupId, IBaseData** info);
ZV_API BYTE GetGroupRecvMsgType(const ServiceSource& services, DWORD groupId);       // 0 when unknown
ZV_API BYTE GetGroupPriorRecvMsgType(const ServiceSource& services, DWORD groupId);  // 255 when unknown
// 5 when the groups disagree or nothing is known.
ZV_API BYTE GetCommonPriorRecvMsgType(const ServiceSource& services);
ZV_API BOOL GetGroupMemberFlg(const ServiceSource& services, DWORD groupId);
ZV_TEST_API DWORD GetGroupAdminUin(const ServiceSource& services, DWORD groupId);
// Empties `groups` and fills it with the groups `uin` is a member of; TRUE when not empty.
ZV_TEST_API BOOL GetGroupIdList(const ServiceSource& services, DWORD uin, std::set<DWORD>& groups);
ZV_TEST_API QString GetGroupMemberName(const ServiceSource& services, DWORD groupId, DWORD uin);
ZV_TEST_API WORD GetGroupMemberStatus(const ServiceSource& services, DWORD groupId, DWORD uin);
ZV_TEST_API WORD GetGroupMemberHeadIndex(const ServiceSource& services, DWORD groupId, DWORD uin);

// The receive mode from a group's priority setting and receive setting.
ZV_TEST_API BYTE CombinePriorRecvMsgType(BYTE prior, BYTE receive);
// The priority setting shared by all groups, in list order: nullopt stands for a group
// without an information record. 5 when any two differ or a record is missing.
ZV_TEST_API BYTE CommonPriorRecvMsgType(std::span<const std::optional<BYTE>> priorities);

}  // namespace GroupUtil

namespace ContactUtil {
ZV_TEST_API DWORD GetUserRoomId(const ServiceSource& services, DWORD uin, DWORD groupId);  // 0 when unknown
// Empty when unknown.
ZV_TEST_API QString GetRoomName(const ServiceSource& services, DWORD roomId, DWORD groupId);
}  // namespace ContactUtil
