// The audio server's push data manager: the media push data manager with the audio client as the
// receiver of pushes and breaks.
#pragma once

#include "interfaces/audio_center.h"
#include "media/room_push_data_mgr.h"
#include "push/audio_service.h"

namespace audio {

inline constexpr IID IID_IAudioPushDataMgr = "{908E4F3D-EC8E-4DDC-BA79-11C3B706A42B}"_guid;
using IAudioPushDataMgr = media::IRoomPushDataMgr<IID_IAudioPushDataMgr>;

inline constexpr CLSID CLSID_CAudioPushDataMgr = "{837AB3AB-0DC4-44BC-A216-9E7DBC534A18}"_guid;

using CAudioPushDataMgr = media::CRoomPushDataMgr<IAudioPushDataMgr, IAudioCenter, PlatformService>;

}  // namespace audio
