/*
 * Finds platform services by interface identifier, through CsCmd's core lookup.
 */
#include "stock_services.h"

#include "shared/cs_cmd.h"

namespace stock {

HRESULT PlatformService(REFIID riid, void** service) { return CsCmd::CoreService(riid, service); }

}  // namespace stock
