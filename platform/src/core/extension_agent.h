// One agent of an extension point: a provider object given at registration, or one that
// the named component makes on first demand.
#pragma once

#include <QString>

#include "common/extension.h"
#include "registry_interfaces.h"

namespace core {

// The component manager through which configured agents make their providers; shared by all
// agents, set and cleared by the extension centre.
void SetAgentComponentMgr(IIMComponentMgr* manager);

class CExtensionAgent : public ComObject<CExtensionAgent, SingleThreadCount, DispatchStub<IIMExtensionAgent>> {
 public:
  CExtensionAgent(const GUID& pointId, const GUID& id, QString providerName, QString source, IUnknown* provider);

  HRESULT GetPointId(GUID* pointId) override;
  HRESULT GetId(GUID* agentId) override;
  HRESULT GetConfig(IBaseData** config) override;
  HRESULT GetProvider(REFIID riid, void** provider) override;
  HRESULT GetSource(BSTR* source) override;
  HRESULT SetConfig(IBaseData* config) override;

  const GUID& Id() const { return m_id; }
  IUnknown* Provider() const { return m_provider.get(); }
  // Unregistered: the provider is released and the agent refuses further use.
  void MarkExited();

 private:
  GUID m_pointId;
  GUID m_id;
  ComPtr<IBaseData> m_config;
  QString m_providerName;
  QString m_source;
  ComPtr<IUnknown> m_provider;
  bool m_exited = false;

 protected:
  ~CExtensionAgent() = default;
};

}  // namespace core
