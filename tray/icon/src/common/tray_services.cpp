#include "common/tray_services.h"

#include "shared/cs_cmd.h"

namespace notibar {

HRESULT LookUpService(REFIID riid, void** service) {
  if (!service) return E_POINTER;
  *service = nullptr;
  return CsCmd::GetService(riid, service) && *service ? S_OK : E_FAIL;
}

}  // namespace notibar
