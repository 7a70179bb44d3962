// The call-back through which a lecture window hears the lecture-room events: it forwards each
// to one handler of its owner while the owner is there. The owner detaches it before it goes,
// so a late event reaches nothing.
#pragma once

#include "interfaces/room_events.h"
#include "model/owner_call_sink.h"

namespace lecture {

template <typename Owner>
class RoomEventSink final
    : public OwnerCallSink<RoomEventSink<Owner>, IGroupRoomEventSink, Owner, DWORD, DWORD, IBaseData*> {
 public:
  using RoomEventSink::OwnerCallSink::OwnerCallSink;

  HRESULT OnGroupRoomEvent(DWORD event, DWORD group, IBaseData* data) override {
    return this->CallOwner(event, group, data);
  }

 private:
  ~RoomEventSink() override = default;
};

}  // namespace lecture
