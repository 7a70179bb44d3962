// Raising room events: every sink registered at the extension point hears the event.
#pragma once

#include "interfaces/room_events.h"
#include "port/visibility.h"

struct IBaseData;

namespace RoomEvents {
// Calls every registered sink, in registration order, with the same arguments. Nothing
// happens when no sink is registered.
void Raise(DWORD eventId, DWORD group, IBaseData* data);
}  // namespace RoomEvents
