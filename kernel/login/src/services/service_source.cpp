/*
 * Forwards service look-ups to the platform core through CsCmd.
 */
#include "services/service_source.h"

#include "shared/cs_cmd.h"

namespace kernel {

HRESULT PlatformService(REFIID riid, void** service) { return CsCmd::CoreService(riid, service); }

}  // namespace kernel
