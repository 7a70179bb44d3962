/*
 * Holds the agents and listeners of one extension point and tells the listeners of additions,
 * removals and notifications. Both ways of adding an agent end in Announce, which calls the
 * listeners at once or, until Flush is called, queues the agent in m_pending while deferring. Both
 * ways of unregistering go through RemoveWhere. The listener loops run over copies, because a
 * call-back may change the members while the loop is running.
 */
#include "extension_point.h"

#include <algorithm>

#include "shared/base_data.h"

namespace core {

HRESULT CExtensionPoint::GetId(GUID* pointId) {
  if (!pointId) return E_INVALIDARG;
  *pointId = m_id;
  return S_OK;
}

HRESULT CExtensionPoint::GetAgent(REFGUID agentId, IIMExtensionAgent** agent) {
  // Agents without an id share GUID_NULL, so a look-up by it could not single one out.
  if (agentId.IsNull() || !agent) return E_INVALIDARG;
  *agent = nullptr;
  for (const auto& candidate : m_agents) {
    if (candidate->Id() == agentId) {
      *agent = candidate.get();
      (*agent)->AddRef();
      return S_OK;
    }
  }
  return E_NOTFOUND;
}

HRESULT CExtensionPoint::GetAgents(IIMExtensionAgentMatch* match, IBaseArray** agents) {
  if (!agents) return E_FAIL;
  *agents = nullptr;
  ComPtr<IBaseArray> list;
  if (!BaseData::CreateArray(list.Put())) return E_OUTOFMEMORY;
  const auto snapshot = m_agents;  // a match may call back into the point
  for (const auto& agent : snapshot) {
    IIMExtensionAgent* item = agent.get();
    // A null match selects all agents; with a match only S_OK accepts, so another success code
    // such as S_FALSE leaves the agent out.
    if (match && match->Match(item) != S_OK) continue;
    (void)list->AddUnknown(uuidof<IIMExtensionAgent>(), item);
  }
  *agents = list.Detach();
  return S_OK;
}

bool CExtensionPoint::HasAgent(const GUID& agentId) const {
  return std::any_of(m_agents.begin(), m_agents.end(), [&](const auto& agent) { return agent->Id() == agentId; });
}

void CExtensionPoint::Announce(const ComPtr<CExtensionAgent>& agent) {
  if (m_deferring) {
    m_pending.push_back(agent);
    return;
  }
  // The copy also holds references: a listener removed during the round is still called in it, and
  // is still alive.
  const auto listeners = m_listeners;
  for (const auto& listener : listeners) (void)listener->OnAgentAdded(agent.get());
}

void CExtensionPoint::AddConfiguredAgent(const GUID& agentId, const QString& providerName, IBaseData* config) {
  // The first agent with an id wins and a later one is dropped without a message; agents with a
  // null id are exempt, so several can exist.
  if (!agentId.IsNull() && HasAgent(agentId)) return;
  // Made without a provider; the source "platform" is what lets GetProvider have the named
  // component make it later.
  auto agent = CExtensionAgent::Make(m_id, agentId, providerName, QStringLiteral("platform"), nullptr);
  (void)agent->SetConfig(config);
  m_agents.push_back(agent);
  Announce(agent);
}

// Here a repeated id is reported to the caller, whereas AddConfiguredAgent passes over it. The
// provider is required because no component name is recorded from which one could be made.
HRESULT CExtensionPoint::RegisterAgent(const QString& source, const GUID& agentId, IBaseData* config,
                                       IUnknown* provider) {
  if (!provider) return E_INVALIDARG;
  if (m_id.IsNull()) return E_FAIL;
  if (!agentId.IsNull() && HasAgent(agentId)) return E_INVALIDARG;
  auto agent = CExtensionAgent::Make(m_id, agentId, QString(), source, provider);
  (void)agent->SetConfig(config);
  // Added before it is announced, so that a listener can already find the agent through the point.
  m_agents.push_back(agent);
  Announce(agent);
  return S_OK;
}

HRESULT CExtensionPoint::RemoveWhere(const std::function<bool(const CExtensionAgent&)>& matches) {
  std::vector<ComPtr<CExtensionAgent>> removed;
  // The matching agents leave the list before a listener is called, so a call-back neither
  // disturbs the removal nor finds them in the point.
  std::erase_if(m_agents, [&](const ComPtr<CExtensionAgent>& agent) {
    if (!matches(*agent)) return false;
    removed.push_back(agent);
    return true;
  });
  for (const auto& agent : removed) {
    // An agent still waiting for Flush must not be announced as added after its removal.
    std::erase(m_pending, agent);
    // Comes before the listeners are told, so by then the agent no longer gives out its provider.
    agent->MarkExited();
    const auto listeners = m_listeners;
    for (const auto& listener : listeners) (void)listener->OnAgentRemoved(agent.get());
  }
  // Success also when nothing matched.
  return S_OK;
}

HRESULT CExtensionPoint::UnregisterById(const GUID& agentId) {
  if (agentId.IsNull()) return S_OK;
  return RemoveWhere([&](const CExtensionAgent& agent) { return agent.Id() == agentId; });
}

HRESULT CExtensionPoint::UnregisterByProvider(IUnknown* provider) {
  if (!provider) return E_FAIL;
  // Compares plain pointers, so the caller must pass the same interface pointer that was
  // registered. One provider may serve several agents, and they all go; a configured agent whose
  // provider has not been made yet does not match.
  return RemoveWhere([&](const CExtensionAgent& agent) { return agent.Provider() == provider; });
}

HRESULT CExtensionPoint::AddListener(IIMExtensionListener* listener) {
  if (!listener) return E_INVALIDARG;
  // A listener is held once however often it is added, so a single RemoveListener is enough to end
  // its calls.
  if (std::find(m_listeners.begin(), m_listeners.end(), ComPtr<IIMExtensionListener>(listener)) == m_listeners.end())
    m_listeners.emplace_back(listener);
  return S_OK;
}

HRESULT CExtensionPoint::RemoveListener(IIMExtensionListener* listener) {
  if (!listener) return E_INVALIDARG;
  const auto it = std::find(m_listeners.begin(), m_listeners.end(), ComPtr<IIMExtensionListener>(listener));
  if (it != m_listeners.end()) m_listeners.erase(it);
  return S_OK;
}

HRESULT CExtensionPoint::Notify(const GUID& agentId, DWORD value) {
  if (agentId.IsNull()) return E_INVALIDARG;
  if (m_listeners.empty()) return S_OK;
  const auto it =
      std::find_if(m_agents.begin(), m_agents.end(), [&](const auto& agent) { return agent->Id() == agentId; });
  // An unknown agent is not an error; nobody is called.
  if (it == m_agents.end()) return S_OK;
  // A listener may unregister the agent during the loop, which would invalidate the iterator; this
  // reference keeps the agent alive.
  const ComPtr<CExtensionAgent> agent = *it;
  const auto listeners = m_listeners;
  for (const auto& listener : listeners) (void)listener->OnAgentNotify(agent.get(), value);
  return S_OK;
}

void CExtensionPoint::Flush() {
  // Ended before the calls below, so that an agent registered by a listener is announced at once
  // and does not wait in the queue.
  m_deferring = false;
  const auto pending = std::exchange(m_pending, {});
  for (const auto& agent : pending) {
    // Copied anew for each agent: with two agents pending, a listener added during the first round
    // hears of the second agent.
    const auto listeners = m_listeners;
    for (const auto& listener : listeners) (void)listener->OnAgentAdded(agent.get());
  }
}

}  // namespace core
