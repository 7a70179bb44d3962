// The reply routines of the twenty room and lesson requests of a group's request manager:
// each builds the result for the waiting call-back, applies the state change of a success
// (the user's room and lesson status, a member's room, the room list), writes a prompt for
// the user on failure, logs, tells the call-back and then the room event sinks.
#pragma once

#include "port/com.h"
#include "shared/service_source.h"

struct IBaseData;
struct IGroup;
struct IGroupRequestCallback;

namespace RoomReplies {

bool IsRoomRequest(WORD subCommand);

// Runs the routine of `subCommand` for the group `number` (`group`, may be null: the state
// change is then skipped). `callback` is the request's waiting call-back (may be null: then
// no event is raised either); it is called once. False when the reply or the request is
// missing or the sub-command is not a room request: nothing was done and the request stays
// outstanding. The user and the names a prompt shows are found through `services`.
bool Handle(const ServiceSource& services, WORD subCommand, IBaseData* reply, IBaseData* request, DWORD number,
            IGroup* group, IGroupRequestCallback* callback);

}  // namespace RoomReplies
