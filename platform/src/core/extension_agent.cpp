/*
 * Holds an agent's identity, configuration and provider, and puts off making the provider of a
 * configured agent until it is first asked for. GetProvider then goes through the shared component
 * manager to the named component and keeps what that returns for later calls. MarkExited ends the
 * agent's use: the provider is dropped, and GetProvider and SetConfig refuse from then on.
 */
#include "extension_agent.h"

#include "common/platform_core.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {
// Holds a counted reference, which is given up when SetAgentComponentMgr is called with null.
IIMComponentMgr* g_componentMgr = nullptr;
}  // namespace

void SetAgentComponentMgr(IIMComponentMgr* manager) {
  // The new reference is taken before the old one is dropped, so setting the same manager again
  // cannot destroy it.
  if (manager) manager->AddRef();
  if (IIMComponentMgr* old = std::exchange(g_componentMgr, manager)) old->Release();
}

CExtensionAgent::CExtensionAgent(const GUID& pointId, const GUID& id, QString providerName, QString source,
                                 IUnknown* provider)
    : m_pointId(pointId),
      m_id(id),
      m_providerName(std::move(providerName)),
      m_source(std::move(source)),
      m_provider(provider) {}

HRESULT CExtensionAgent::GetPointId(GUID* pointId) {
  if (!pointId) return E_INVALIDARG;
  *pointId = m_pointId;
  return S_OK;
}

HRESULT CExtensionAgent::GetId(GUID* agentId) {
  if (!agentId) return E_INVALIDARG;
  *agentId = m_id;
  return S_OK;
}

HRESULT CExtensionAgent::GetConfig(IBaseData** config) {
  // An agent without configuration answers S_OK with a null pointer, so callers must test both.
  if (!config) return E_FAIL;
  *config = m_config.get();
  if (*config) (*config)->AddRef();
  return S_OK;
}

HRESULT CExtensionAgent::GetProvider(REFIID riid, void** provider) {
  if (!provider) return E_INVALIDARG;
  *provider = nullptr;
  if (m_exited) return E_FAIL;
  if (!m_provider) {
    // Only agents from the configuration carry a component name to make a provider from;
    // AddConfiguredAgent gives them this source.
    if (m_source != u"platform"_s || !g_componentMgr) return E_FAIL;
    // A reference of its own, since making the component may run code that replaces the shared
    // manager.
    ComPtr<IIMComponentMgr> manager = g_componentMgr;
    ComPtr<IIMComponent> component;
    if (FAILED(manager->CreateComponent(BaseData::Wide(m_providerName), uuidof<IIMComponent>(), component.PutVoid())) ||
        !component)
      return E_FAIL;
    ComPtr<IUnknown> made;
    if (FAILED(component->GetExtension(m_pointId, m_id, m_config.get(), made.Put())) || !made) return E_NOINTERFACE;
    // The component may have unregistered this agent while making its provider.
    if (m_exited) return E_FAIL;
    // A nested GetProvider may have set the provider during GetExtension; the first one is kept,
    // so that callers share one object.
    if (!m_provider) m_provider = made;
  }
  return m_provider->QueryInterface(riid, provider);
}

HRESULT CExtensionAgent::GetSource(BSTR* source) {
  if (!source) return E_INVALIDARG;
  *source = ToBstr(m_source);
  return S_OK;
}

HRESULT CExtensionAgent::SetConfig(IBaseData* config) {
  if (m_exited) return E_FAIL;
  if (!config) {
    m_config.reset();
    return S_OK;
  }
  // The agent fills an object of its own, so it does not hold on to the caller's.
  ComPtr<IBaseData> copy;
  if (!BaseData::CreateData(copy.Put())) return E_OUTOFMEMORY;
  (void)config->CopyTo(copy.get());
  m_config = copy;
  return S_OK;
}

void CExtensionAgent::MarkExited() {
  // Set before the release, so that a provider calling back from its destructor finds the agent
  // already refusing.
  m_exited = true;
  m_provider.reset();
}

}  // namespace core
