// The audio server's push data manager: the media push data manager with the audio client as the
// receiver of pushes and breaks.
#pragma once

#include "interfaces/audio_center.h"
#include "media/room_push_data_mgr.h"
#include "port/visibility.h"
#include "push/audio_service.h"

namespace audio {

struct ZV_INTERFACE IAudioPushDataMgr : IDispatch {
  static constexpr IID iid = "{908E4F3D-EC8E-4DDC-BA79-11C3B706A42B}"_guid;
  // Makes the manager's sink the processor's event sink.
  virtual HRESULT AttachProcessor(IIMCSProcessorForLogin* processor) = 0;

 protected:
  ~IAudioPushDataMgr() = default;
};

inline constexpr CLSID CLSID_CAudioPushDataMgr = "{837AB3AB-0DC4-44BC-A216-9E7DBC534A18}"_guid;

// The audio client, looked up anew for each push or break.
inline ComPtr<IAudioCenter> FindAudioCenter(const ServiceSource& services) {
  return FindService<IAudioCenter>(services);
}

using CAudioPushDataMgr = media::CRoomPushDataMgr<IAudioPushDataMgr, IAudioCenter, PlatformService, FindAudioCenter>;

}  // namespace audio
