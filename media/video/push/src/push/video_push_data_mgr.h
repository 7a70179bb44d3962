// The video server's push data manager: the media push data manager with the video client as the
// receiver of pushes and breaks.
#pragma once

#include "interfaces/video_center.h"
#include "media/room_push_data_mgr.h"
#include "push/video_service.h"

namespace fauxcam {

inline constexpr IID IID_IVideoPushDataMgr = "{8DBA65A6-57CD-4B1E-8656-A9F355824508}"_guid;
using IVideoPushDataMgr = media::IRoomPushDataMgr<IID_IVideoPushDataMgr>;

inline constexpr CLSID CLSID_CVideoPushDataMgr = "{EFA80DF6-3210-4931-B8E1-AD202654C606}"_guid;

using CVideoPushDataMgr = media::CRoomPushDataMgr<IVideoPushDataMgr, IVideoCenter, PlatformService>;

}  // namespace fauxcam
