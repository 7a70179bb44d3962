/*
 * Passes the tray's service lookups on to the platform core.
 */
#include "common/tray_services.h"

#include "shared/cs_cmd.h"

namespace notibar {

HRESULT LookUpService(REFIID riid, void** service) { return CsCmd::CoreService(riid, service); }

}  // namespace notibar
