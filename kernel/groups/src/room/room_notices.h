// The room notices the server pushes to a group's members (commands 0xFF34 to 0xFF43 and
// 0xFF46 to 0xFF48): each is logged, raised as a room event under its command, followed for
// most kinds by a prompt event (126) with a text for the user, and applied to the member
// records and the room list of the group when the group is in the user's list.
#pragma once

#include "port/com.h"
#include "shared/service_source.h"

struct IBaseData;
struct IGroupMgr;

namespace RoomNotices {

bool IsRoomNotice(WORD command);
// `groups` finds the group of the notice's "dwGroupId" without adding it to the list.
// The names its prompt shows are found through `services`. E_INVALIDARG without a notice or
// for a command that is not a room notice.
HRESULT Handle(const ServiceSource& services, WORD command, IBaseData* notice, IGroupMgr* groups);

}  // namespace RoomNotices
