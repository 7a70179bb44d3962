/*
 * Passes service lookups on to CsCmd::CoreService and returns its answer unchanged.
 */
#include "push/audio_service.h"

#include "shared/cs_cmd.h"

namespace audio {

HRESULT PlatformService(REFIID riid, void** service) { return CsCmd::CoreService(riid, service); }

}  // namespace audio
