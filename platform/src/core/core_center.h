// The core centre: owns the four registries, reads the platform file, publishes the core
// object and stops the components at exit.
#pragma once

#include <map>
#include <memory>

#include <QString>

#include "common/platform_core.h"
#include "registry_interfaces.h"

namespace core {

class CComponentMgr;
class CPlatformCore;
class CoreBridge;

class CCoreCenter : public ComObject<CCoreCenter, SingleThreadCount, DispatchStub<IIMCoreCenter>> {
 public:
  CCoreCenter();

  HRESULT Init(LPCWSTR path) override;
  HRESULT GetCore(IIMPlatformCore** core) override;
  HRESULT GetPlatformConfig(IBaseData** config) override;
  HRESULT Exit() override;

  // The members that the core object reaches through its bridge.
  HRESULT LoadConfig(LPCWSTR path);
  HRESULT CreateObject(REFIID riid, void** object);
  HRESULT GetService(REFIID riid, void** service);
  HRESULT QueryService(REFIID riid, void** service);
  HRESULT GetExtensionPoint(REFGUID pointId, IIMExtensionPoint** point);
  HRESULT RegisterExtension(IIMPlatformCore* caller, REFGUID pointId, REFGUID agentId, IBaseData* config,
                            IUnknown* provider);
  HRESULT UnregisterExtension(REFGUID pointId, REFGUID agentId);
  HRESULT UnregisterExtensionByProvider(REFGUID pointId, IUnknown* provider);
  HRESULT AddExtensionListener(REFGUID pointId, IIMExtensionListener* listener);
  HRESULT RemoveExtensionListener(REFGUID pointId, IIMExtensionListener* listener);
  HRESULT NotifyExtension(REFGUID pointId, REFGUID agentId, DWORD value);

  // The core centre of the process, or null.
  static CCoreCenter* Current();
  // The published core object (no reference added), or null.
  static IIMPlatformCore* Published();

 private:
  ~CCoreCenter() override;

  ComPtr<CComponentMgr> m_componentMgr;
  ComPtr<IIMObjectFactory> m_objectFactory;
  ComPtr<IIMServiceCenter> m_serviceCenter;
  ComPtr<IIMExtensionCenter> m_extensionCenter;
  ComPtr<CPlatformCore> m_core;
  std::map<QString, ComPtr<IBaseData>> m_configs;
  std::shared_ptr<CoreBridge> m_bridge;
  bool m_exited = false;
};

}  // namespace core
