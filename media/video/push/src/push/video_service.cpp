/*
 * Forwards service look-ups to CsCmd::CoreService, the push manager's default source.
 */
#include "push/video_service.h"

#include "shared/cs_cmd.h"

namespace fauxcam {

HRESULT PlatformService(REFIID riid, void** service) { return CsCmd::CoreService(riid, service); }

}  // namespace fauxcam
