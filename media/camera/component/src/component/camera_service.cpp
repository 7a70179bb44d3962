/*
 * Forwards service requests to the platform core's lookup, unchanged.
 */
#include "component/camera_service.h"

#include "shared/cs_cmd.h"

namespace camera {

HRESULT PlatformService(REFIID riid, void** service) { return CsCmd::CoreService(riid, service); }

}  // namespace camera
