/*
 * Passes the module's service look-ups straight on to CsCmd::CoreService.
 */
#include "module/talkpane_service.h"

#include "shared/cs_cmd.h"

namespace talkpane {

HRESULT PlatformService(REFIID riid, void** service) { return CsCmd::CoreService(riid, service); }

}  // namespace talkpane
