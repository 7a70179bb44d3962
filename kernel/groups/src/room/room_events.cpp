#include "kernel/groups/room_events.h"

#include "common/vec_sink.h"

namespace RoomEvents {

void Raise(DWORD eventId, DWORD group, IBaseData* data) {
  // Collected before the first call: a sink registered or withdrawn meanwhile does not
  // change this event's list, and each sink is held while it is called.
  for (IGroupRoomEventSink* sink : CVecSink<IGroupRoomEventSink>()) (void)sink->OnGroupRoomEvent(eventId, group, data);
}

}  // namespace RoomEvents
