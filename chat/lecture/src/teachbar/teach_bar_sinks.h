// The call-back through which the teaching tool bar hears the video server's events: it
// forwards each to one handler of its owner while the owner is there. The owner detaches it
// before it goes, so a late event reaches nothing.
#pragma once

#include "interfaces/video_center.h"
#include "port/com.h"

namespace lecture::teachbar {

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
