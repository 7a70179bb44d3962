/*
 * Forwards service look-ups to the platform core, passing its result back unchanged.
 */
#include "manager/homedeck_service.h"

#include "shared/cs_cmd.h"

namespace homedeck {

HRESULT PlatformService(REFIID riid, void** service) { return CsCmd::CoreService(riid, service); }

}  // namespace homedeck
