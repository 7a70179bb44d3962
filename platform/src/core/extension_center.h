// The extension centre: the table of extension points, filled from the "extensions"
// sections of the configuration and by run-time registration.
#pragma once

#include <map>

#include "extension_point.h"

namespace core {

class CExtensionCenter : public ComObject<CExtensionCenter, SingleThreadCount, DispatchStub<IIMExtensionCenter>> {
 public:
  HRESULT SetComponentMgr(IIMComponentMgr* manager) override;
  HRESULT LoadExtensions(IBaseData* config) override;
  HRESULT ClearExtensions() override;
  HRESULT GetExtensionPoint(REFGUID pointId, IIMExtensionPoint** point) override;
  HRESULT RegisterExtension(LPCWSTR source, REFGUID pointId, REFGUID agentId, IBaseData* config,
                            IUnknown* provider) override;
  HRESULT UnregisterExtension(REFGUID pointId, REFGUID agentId) override;
  HRESULT UnregisterExtensionByProvider(REFGUID pointId, IUnknown* provider) override;
  HRESULT AddListener(REFGUID pointId, IIMExtensionListener* listener) override;
  HRESULT RemoveListener(REFGUID pointId, IIMExtensionListener* listener) override;
  HRESULT NotifyAgent(REFGUID pointId, REFGUID agentId, DWORD value) override;

 private:
  // The point of that id, made empty when absent.
  ComPtr<CExtensionPoint> Point(const GUID& pointId);

  std::map<GUID, ComPtr<CExtensionPoint>> m_points;

 protected:
  ~CExtensionCenter() = default;
};

}  // namespace core
