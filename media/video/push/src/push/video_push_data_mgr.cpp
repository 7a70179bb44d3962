/*
 * Binds the shared push manager to the platform's services and to the video client as its
 * receiver.
 */
#include "push/video_push_data_mgr.h"

#include "push/video_service.h"

namespace fauxcam {

CVideoPushDataMgr::CVideoPushDataMgr() : CVideoPushDataMgr(PlatformService) {}

// Looks the client up anew on each call and keeps no reference here.
ComPtr<IVideoCenter> CVideoPushDataMgr::FindCenter() const { return FindService<IVideoCenter>(services()); }

}  // namespace fauxcam
