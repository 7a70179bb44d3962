// The video server's push data manager: the media push data manager with the video client as the
// receiver of pushes and breaks.
#pragma once

#include "interfaces/video_center.h"
#include "media/room_push_data_mgr.h"
#include "port/visibility.h"
#include "push/video_service.h"

namespace fauxcam {

struct ZV_INTERFACE IVideoPushDataMgr : IDispatch {
  static constexpr IID iid = "{8DBA65A6-57CD-4B1E-8656-A9F355824508}"_guid;
  // Makes the manager's sink the processor's event sink.
  virtual HRESULT AttachProcessor(IIMCSProcessorForLogin* processor) = 0;

 protected:
  ~IVideoPushDataMgr() = default;
};

inline constexpr CLSID CLSID_CVideoPushDataMgr = "{EFA80DF6-3210-4931-B8E1-AD202654C606}"_guid;

// The video client, looked up anew for each push or break.
inline ComPtr<IVideoCenter> FindVideoCenter(const ServiceSource& services) {
  return FindService<IVideoCenter>(services);
}

using CVideoPushDataMgr = media::CRoomPushDataMgr<IVideoPushDataMgr, IVideoCenter, PlatformService, FindVideoCenter>;

}  // namespace fauxcam
