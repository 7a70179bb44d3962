// The service centre: maps a service's interface identifier to the component that serves
// it; the first request creates the component and the interface is kept for later ones.
#pragma once

#include <map>

#include <QString>

#include "registry_interfaces.h"

namespace core {

class CServiceCenter : public ComObject<CServiceCenter, SingleThreadCount, DispatchStub<IIMServiceCenter>> {
 public:
  HRESULT SetComponentMgr(IIMComponentMgr* manager) override;
  HRESULT LoadServices(IBaseData* config) override;
  HRESULT ClearServices() override;
  HRESULT GetService(REFIID riid, void** service) override;
  HRESULT QueryService(REFIID riid, void** service) override;

 private:
  struct Record {
    QString componentName;
    ComPtr<IUnknown> service;
  };
  std::map<GUID, Record> m_services;
  ComPtr<IIMComponentMgr> m_componentMgr;
  bool m_cleared = false;  // after the exit every look-up fails, and none is reported
 protected:
  ~CServiceCenter() = default;
};

}  // namespace core
