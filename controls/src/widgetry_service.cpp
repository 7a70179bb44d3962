/*
 * Passes service requests unchanged to the platform core's lookup.
 */
#include "widgetry_service.h"

#include "shared/cs_cmd.h"

namespace widgetry {

HRESULT PlatformService(REFIID riid, void** service) { return CsCmd::CoreService(riid, service); }

}  // namespace widgetry
