// The core object handed to every module, and the bridge through which it reaches the core
// centre. The centre unbinds the bridge when it goes, so that modules still holding the core
// object get no effect from it instead of reaching a destroyed centre.
#pragma once

#include <memory>

#include <QString>

#include "common/platform_core.h"

namespace core {

class CCoreCenter;

class CoreBridge {
 public:
  explicit CoreBridge(CCoreCenter* center) : m_center(center) {}
  CCoreCenter* Center() const { return m_center; }
  void Unbind() { m_center = nullptr; }

 private:
  CCoreCenter* m_center;
};

class CPlatformCore : public ComObject<CPlatformCore, SingleThreadCount, DispatchStub<IIMPlatformCore>> {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT CreateObject(REFIID riid, void** object) override;
  HRESULT GetService(REFIID riid, void** service) override;
  HRESULT QueryService(REFIID riid, void** service) override;
  HRESULT GetExtensionPoint(REFGUID pointId, IIMExtensionPoint** point) override;
  HRESULT RegisterExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown* provider) override;
  HRESULT UnregisterExtension(REFGUID pointId, REFGUID agentId) override;
  HRESULT UnregisterExtensionByProvider(REFGUID pointId, IUnknown* provider) override;
  HRESULT AddExtensionListener(REFGUID pointId, IIMExtensionListener* listener) override;
  HRESULT RemoveExtensionListener(REFGUID pointId, IIMExtensionListener* listener) override;
  HRESULT NotifyExtension(REFGUID pointId, REFGUID agentId, DWORD value) override;
  HRESULT GetName(BSTR* name) override;
  HRESULT GetRootPath(BSTR* path) override;
  HRESULT LoadConfig(LPCWSTR path) override;

  void SetBridge(std::shared_ptr<CoreBridge> bridge) { m_bridge = std::move(bridge); }
  void SetName(const QString& name) { m_name = name; }
  void SetRootPath(const QString& path) { m_rootPath = path; }

 private:
  // Runs `call` on the bound centre: E_FAIL without a bridge, 0 once the bridge is unbound.
  template <typename Call>
  HRESULT Forward(Call&& call);

  QString m_name;
  QString m_rootPath;
  std::shared_ptr<CoreBridge> m_bridge;

 protected:
  ~CPlatformCore() = default;
};

}  // namespace core
