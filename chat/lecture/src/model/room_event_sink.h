// The call-back through which a lecture window hears the lecture-room events: it forwards each
// to one handler of its owner while the owner is there. The owner detaches it before it goes,
// so a late event reaches nothing.
#pragma once

#include "interfaces/room_events.h"
#include "port/com.h"

namespace lecture {

template <typename Owner>
class RoomEventSink final : public ComObject<RoomEventSink<Owner>, SingleThreadCount, IGroupRoomEventSink> {
 public:
  using Handler = HRESULT (Owner::*)(DWORD event, DWORD group, IBaseData* data);
  RoomEventSink(Owner* owner, Handler handler) : m_owner(owner), m_handler(handler) {}

  void Detach() { m_owner = nullptr; }

  HRESULT OnGroupRoomEvent(DWORD event, DWORD group, IBaseData* data) override {
    return m_owner ? (m_owner->*m_handler)(event, group, data) : S_OK;
  }

 private:
  Owner* m_owner;
  Handler m_handler;
  ~RoomEventSink() = default;
};

}  // namespace lecture
