/*
 * Builds the registries, fills them from configuration and passes calls on to them. The
 * constructor makes the registries and gives the component manager to the service and extension
 * centres; Init then reads the platform file and creates the core object, while LoadConfig feeds a
 * configuration to the registries and does not depend on Init. Exit stops the components, sets
 * m_exited and empties the registries, after which most entry points refuse. Two file-level
 * pointers lead from static calls to the latest centre and its core object.
 */
#include "core_center.h"

#include "common/common_util.h"
#include "component_mgr.h"
#include "config_file.h"
#include "core_log.h"
#include "extension_center.h"
#include "object_factory.h"
#include "platform_core_object.h"
#include "service_center.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {
// Holds no reference. The constructor overwrites it, and the destructor clears it only while it
// still points to the object being destroyed, so the end of an older centre does not wipe out a
// newer one.
CCoreCenter* g_current = nullptr;
// No reference of its own: the centre's member holds the core object.
IIMPlatformCore* g_published = nullptr;

// Used both as the core object's name and as the key of its configuration in m_configs, so
// GetPlatformConfig finds what Init stored.
const QString kPlatformName = QStringLiteral("platform");

}  // namespace

CCoreCenter* CCoreCenter::Current() { return g_current; }

IIMPlatformCore* CCoreCenter::Published() { return g_published; }

CCoreCenter::CCoreCenter() : m_bridge(std::make_shared<CoreBridge>(this)) {
  // The latest centre takes over both pointers. Published() then gives null until Init of this
  // centre succeeds, even if an older centre had published its core object.
  g_current = this;
  g_published = nullptr;
  // Made first, because the service and extension centres are handed this pointer below.
  m_componentMgr = CComponentMgr::Make();
  m_objectFactory = CObjectFactory::Make();
  m_serviceCenter = CServiceCenter::Make();
  (void)m_serviceCenter->SetComponentMgr(m_componentMgr.get());
  m_extensionCenter = CExtensionCenter::Make();
  (void)m_extensionCenter->SetComponentMgr(m_componentMgr.get());
}

CCoreCenter::~CCoreCenter() {
  // Withdrawn before m_core is released, so that Published() cannot return a core object whose
  // last reference is gone. Current() goes on returning this centre until the registries are
  // released.
  if (g_current == this) g_published = nullptr;
  // Unbound before anything is released: a component that calls the core object from its
  // destructor then reaches nothing instead of this half-destroyed centre.
  m_bridge->Unbind();
  m_core.reset();
  // Released in the reverse order of making, so this centre's reference to the component manager
  // outlasts the two centres that were given it.
  m_extensionCenter.reset();
  m_serviceCenter.reset();
  m_objectFactory.reset();
  m_componentMgr.reset();
  if (g_current == this) g_current = nullptr;
  m_configs.clear();
}

// All steps that can fail come before m_core is set, so a failed call leaves the centre as it was
// and Init can be tried again with another path.
HRESULT CCoreCenter::Init(LPCWSTR rawPath) {
  if (m_exited) return E_FAIL;
  const QString path = QString::fromUtf16(rawPath ? rawPath : u"");
  // The folder of the file, ending in '/'; just "/" when the path names no folder.
  const QString root = CommonUtil::GetFolderNoSlash(path) + u'/';
  // A core object exists from an earlier successful call; it and its configuration stay untouched.
  if (m_core) return E_PENDING;

  ComPtr<IBaseData> config;
  if (!BaseData::CreateData(config.Put())) return E_FAIL;
  std::optional<QString> rootName;
  if (FAILED(LoadConfigFile(path, config.get(), &rootName))) return E_FAIL;
  // The ".dat" form carries no document element; only the XML form is checked.
  if (rootName && *rootName != u"tpc"_s) {
    LogLine(u"CCoreCenter", u"取tpc出错"_s);
    return E_FAIL;
  }

  m_core = CPlatformCore::Make();
  m_core->SetBridge(m_bridge);
  m_core->SetName(kPlatformName);
  m_core->SetRootPath(root);
  // An older centre that is initialised after a newer one was made does not publish; its core
  // object is then reached through its own GetCore.
  if (g_current == this) g_published = m_core.get();
  m_configs[kPlatformName] = config;
  return S_OK;
}

// The caller receives a counted reference and must release it. Before a successful Init the answer
// is E_NOTFOUND, after Exit it is E_FAIL.
HRESULT CCoreCenter::GetCore(IIMPlatformCore** core) {
  if (m_exited) return E_FAIL;
  if (!core) return E_INVALIDARG;
  if (!m_core) return E_NOTFOUND;
  *core = m_core.get();
  (*core)->AddRef();
  return S_OK;
}

// Hands out the stored object itself with a reference added, not a copy, so a change made by one
// caller is seen by the next.
HRESULT CCoreCenter::GetPlatformConfig(IBaseData** config) {
  if (m_exited || !config) return E_FAIL;
  const auto it = m_configs.find(kPlatformName);
  if (it == m_configs.end() || !it->second) return E_FAIL;
  *config = it->second.get();
  (*config)->AddRef();
  return S_OK;
}

HRESULT CCoreCenter::Exit() {
  // The registries still answer while the components stop.
  m_componentMgr->StopAll();
  // Set after the components have stopped but before the tables are emptied: an object released
  // below can then no longer register an extension or create an object through this centre.
  m_exited = true;
  (void)m_extensionCenter->ClearExtensions();
  (void)m_serviceCenter->ClearServices();
  // Follows the clearing of the extensions, because providers of configured agents are made by
  // these components.
  m_componentMgr->ClearComponents();
  (void)m_objectFactory->ClearObjects();
  (void)m_extensionCenter->SetComponentMgr(nullptr);
  (void)m_serviceCenter->SetComponentMgr(nullptr);
  return S_OK;
}

// S_OK says that the file was loaded, not that its entries were accepted. No root name is asked
// for, so the document element is not checked as it is in Init.
HRESULT CCoreCenter::LoadConfig(LPCWSTR rawPath) {
  if (m_exited) return E_FAIL;
  ComPtr<IBaseData> config;
  if (!BaseData::CreateData(config.Put())) return E_FAIL;
  if (FAILED(LoadConfigFile(QString::fromUtf16(rawPath ? rawPath : u""), config.get(), nullptr))) return E_FAIL;
  // Relative to the program, not to the folder of the configuration file, unlike the root path
  // that Init derives from its argument.
  const QString base = CommonUtil::GetProgramParentDir();
  // Results are ignored: the registries log and skip bad entries.
  (void)m_componentMgr->LoadComponents(base, config.get());
  (void)m_objectFactory->LoadObjects(BaseData::Wide(base), config.get());
  (void)m_serviceCenter->LoadServices(config.get());
  (void)m_extensionCenter->LoadExtensions(config.get());
  return S_OK;
}

HRESULT CCoreCenter::CreateObject(REFIID riid, void** object) {
  if (m_exited) return E_FAIL;
  return m_objectFactory->CreateObject(riid, object);
}

// Does not test m_exited as QueryService does, so after Exit the answer comes from the service
// centre itself.
HRESULT CCoreCenter::GetService(REFIID riid, void** service) { return m_serviceCenter->GetService(riid, service); }

HRESULT CCoreCenter::QueryService(REFIID riid, void** service) {
  if (m_exited) return E_FAIL;
  return m_serviceCenter->QueryService(riid, service);
}

HRESULT CCoreCenter::GetExtensionPoint(REFGUID pointId, IIMExtensionPoint** point) {
  if (m_exited) return E_FAIL;
  return m_extensionCenter->GetExtensionPoint(pointId, point);
}

// The caller's name is recorded as the source of the agent; a caller whose GetName yields no text
// registers with an empty source.
HRESULT CCoreCenter::RegisterExtension(IIMPlatformCore* caller, REFGUID pointId, REFGUID agentId, IBaseData* config,
                                       IUnknown* provider) {
  if (m_exited || !caller) return E_FAIL;
  BStr source;
  (void)caller->GetName(source.Put());
  return m_extensionCenter->RegisterExtension(source.get() ? source.get() : u"", pointId, agentId, config, provider);
}

// Success after Exit, since the extensions are cleared there; a component that cleans up late is
// not told of a failure.
HRESULT CCoreCenter::UnregisterExtension(REFGUID pointId, REFGUID agentId) {
  if (m_exited) return S_OK;
  return m_extensionCenter->UnregisterExtension(pointId, agentId);
}

HRESULT CCoreCenter::UnregisterExtensionByProvider(REFGUID pointId, IUnknown* provider) {
  if (m_exited) return S_OK;
  return m_extensionCenter->UnregisterExtensionByProvider(pointId, provider);
}

HRESULT CCoreCenter::AddExtensionListener(REFGUID pointId, IIMExtensionListener* listener) {
  if (m_exited) return E_FAIL;
  return m_extensionCenter->AddListener(pointId, listener);
}

HRESULT CCoreCenter::RemoveExtensionListener(REFGUID pointId, IIMExtensionListener* listener) {
  if (m_exited) return S_OK;
  return m_extensionCenter->RemoveListener(pointId, listener);
}

HRESULT CCoreCenter::NotifyExtension(REFGUID pointId, REFGUID agentId, DWORD value) {
  if (m_exited) return E_FAIL;
  return m_extensionCenter->NotifyAgent(pointId, agentId, value);
}

}  // namespace core
