/*
 * Gives the audio push data manager PlatformService as its default service source, and its lookup
 * of the client.
 */
#include "push/audio_push_data_mgr.h"

#include "push/audio_service.h"

namespace audio {

CAudioPushDataMgr::CAudioPushDataMgr() : CAudioPushDataMgr(PlatformService) {}

ComPtr<IAudioCenter> CAudioPushDataMgr::FindCenter() const { return FindService<IAudioCenter>(services()); }

}  // namespace audio
