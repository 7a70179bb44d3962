#include "widgetry_service.h"

#include "shared/cs_cmd.h"

namespace widgetry {

HRESULT PlatformService(REFIID riid, void** service) {
  if (!service) return E_POINTER;
  *service = nullptr;
  return CsCmd::GetService(riid, service) && *service ? S_OK : E_NOTFOUND;
}

}  // namespace widgetry
