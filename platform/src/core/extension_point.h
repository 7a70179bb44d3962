// One extension point: its agents in registration order, its listeners, and the agents a
// configuration load holds back until the whole section has been read.
#pragma once

#include <vector>

#include "extension_agent.h"

namespace core {

class CExtensionPoint : public ComObject<CExtensionPoint, SingleThreadCount, DispatchStub<IIMExtensionPoint>> {
 public:
  explicit CExtensionPoint(const GUID& id) : m_id(id) {}

  HRESULT GetId(GUID* pointId) override;
  HRESULT GetAgent(REFGUID agentId, IIMExtensionAgent** agent) override;
  HRESULT GetAgents(IIMExtensionAgentMatch* match, IBaseArray** agents) override;

  // An agent from the configuration; skipped silently when its non-zero id is present.
  void AddConfiguredAgent(const GUID& agentId, const QString& providerName, IBaseData* config);
  HRESULT RegisterAgent(const QString& source, const GUID& agentId, IBaseData* config, IUnknown* provider);
  HRESULT UnregisterById(const GUID& agentId);
  HRESULT UnregisterByProvider(IUnknown* provider);
  HRESULT AddListener(IIMExtensionListener* listener);
  HRESULT RemoveListener(IIMExtensionListener* listener);
  HRESULT Notify(const GUID& agentId, DWORD value);

  // While deferring, added agents are announced only at flush.
  void SetDeferring() { m_deferring = true; }
  void Flush();

 private:
  bool HasAgent(const GUID& agentId) const;
  void Announce(const ComPtr<CExtensionAgent>& agent);
  HRESULT RemoveWhere(const std::function<bool(const CExtensionAgent&)>& matches);

  GUID m_id;
  std::vector<ComPtr<CExtensionAgent>> m_agents;
  // Listeners are called on a copy of this list, so that they may change it.
  std::vector<ComPtr<IIMExtensionListener>> m_listeners;
  bool m_deferring = false;
  std::vector<ComPtr<CExtensionAgent>> m_pending;

 protected:
  ~CExtensionPoint() = default;
};

}  // namespace core
