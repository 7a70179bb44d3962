// The call-back through which the teaching tool bar hears the video server's events: it
// forwards each to one handler of its owner while the owner is there. The owner detaches it
// before it goes, so a late event reaches nothing.
#pragma once

#include "interfaces/video_center.h"
#include "model/owner_call_sink.h"

namespace lecture::teachbar {

template <typename Owner>
class VideoEventSink final : public OwnerCallSink<VideoEventSink<Owner>, IVideoEventSink, Owner, LONG> {
 public:
  using VideoEventSink::OwnerCallSink::OwnerCallSink;

  HRESULT OnVideoEvent(LONG event) override { return this->CallOwner(event); }

 private:
  ~VideoEventSink() override = default;
};

}  // namespace lecture::teachbar
