/*
 * Forwards the recorder's service look-ups to the platform core.
 */
#include "recorder/clipvault_service.h"

#include "shared/cs_cmd.h"

namespace clipvault {

HRESULT PlatformService(REFIID riid, void** service) { return CsCmd::CoreService(riid, service); }

}  // namespace clipvault
