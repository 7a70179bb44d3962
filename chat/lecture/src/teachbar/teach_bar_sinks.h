// The call-backs through which the teaching tool bar hears the lecture-room events of its
// group and the video server's events: each forwards to one handler of its owner while the
// owner is there. The owner detaches them before it goes, so a late event reaches nothing.
#pragma once

#include "interfaces/room_events.h"
#include "interfaces/video_center.h"
#include "port/com.h"

namespace lecture::teachbar {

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

template <typename Owner>
class VideoEventSink final : public ComObject<VideoEventSink<Owner>, SingleThreadCount, IVideoEventSink> {
 public:
  using Handler = HRESULT (Owner::*)(LONG event);
  VideoEventSink(Owner* owner, Handler handler) : m_owner(owner), m_handler(handler) {}

  void Detach() { m_owner = nullptr; }

  HRESULT OnVideoEvent(LONG event) override { return m_owner ? (m_owner->*m_handler)(event) : S_OK; }

 private:
  Owner* m_owner;
  Handler m_handler;
  ~VideoEventSink() = default;
};

}  // namespace lecture::teachbar
