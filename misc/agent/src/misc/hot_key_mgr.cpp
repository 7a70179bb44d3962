/*
 * Keeps a record per hot key in step with its grab, its stored setting and the listeners.
 * RegisterHotKeys loads the records and grabs the keys; SetHotKey changes one record, grabs the
 * key again, then saves and announces it. A press comes in through the window's handler and leaves
 * through RouteKeyPress. OnStart has to come before either of the first two, because without a
 * window no key is grabbed.
 */
#include "misc/hot_key_mgr.h"

#include <vector>

#include "interfaces/data_route.h"
#include "interfaces/extension.h"
#include "interfaces/hot_keys.h"
#include "interfaces/storage_registry.h"
#include "misc/hot_key_grabber.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"

namespace sundrix {

namespace {

using namespace Qt::StringLiterals;

constexpr char16_t kSettingsDomain[] = u"HotKey_Config";
constexpr char16_t kSettingsKey[] = u"HotKey";
constexpr char16_t kRoute[] = u"hotkey";

// The system's grab flags of stored modifier flags; the extended flag has no counterpart.
UINT GrabModifiers(DWORD modifiers) {
  // The two sets use different bits: Shift is 1 when stored and 4 in a grab, Alt 4 and 1, Control
  // 2 in both. Control with Shift thus turns from 3 into 6.
  UINT flags = 0;
  if (modifiers & kHotKeyAlt) flags |= MOD_ALT;
  if (modifiers & kHotKeyControl) flags |= MOD_CONTROL;
  if (modifiers & kHotKeyShift) flags |= MOD_SHIFT;
  return flags;
}

}  // namespace

CHotKeyMgr::CHotKeyMgr() : m_grabber(DesktopHotKeyGrabber()) {
  const DWORD controlShift = kHotKeyControl | kHotKeyShift;
  // Each record starts on its default combination. No other method adds or removes records, so
  // at() finds both names throughout.
  m_records[QString::fromUtf16(kPickUpMsgKey)] = {TRUE, controlShift, 'Z', controlShift, 'Z'};
  m_records[QString::fromUtf16(kCameraKey)] = {TRUE, controlShift, 'D', controlShift, 'D'};
}

// The window's own destructor would destroy it without giving back its grabs, and the grabber may
// live on with other users.
CHotKeyMgr::~CHotKeyMgr() { ReleaseWindow(); }

// To be called before the keys are registered, as existing grabs are not carried over to the new
// grabber.
void CHotKeyMgr::SetGrabber(std::shared_ptr<HotKeyGrabber> grabber) { m_grabber = std::move(grabber); }

HRESULT CHotKeyMgr::OnStart() {
  // A second start keeps the existing window and its grabs. The start succeeds even when no window
  // can be made; the hot keys then have no effect.
  if (!m_window.IsWindow() && m_window.Create()) m_window.SetHandler(&m_handler);
  return S_OK;
}

HRESULT CHotKeyMgr::OnStop() {
  ReleaseWindow();
  return S_OK;
}

// Destroying the window ends the grabs made for it.
void CHotKeyMgr::ReleaseWindow() {
  // Makes a repeated release harmless, such as OnStop followed by the destructor.
  if (!m_window.IsWindow()) return;
  // The grabs are found by window handle, so they go back before Destroy clears it.
  if (m_grabber) m_grabber->ReleaseAll(m_window.Handle());
  m_window.Destroy();
}

HRESULT CHotKeyMgr::RegisterHotKeys() {
  const ComPtr<IIMRegistryKey> settings = OpenSettings();
  // Without the settings no key is grabbed, not even on its default.
  if (!settings) return E_FAIL;
  for (const char16_t* key : {kPickUpMsgKey, kCameraKey}) {
    const QString name = QString::fromUtf16(key);
    LoadRecord(name, settings.get());
    const Record& record = m_records.at(name);
    // With nothing stored for the key, this grabs the combination the record already had.
    RegisterKey(name, record.modifiers, record.virtualKey);
  }
  return S_OK;
}

HRESULT CHotKeyMgr::GetHotKey(BSTR name, BOOL* usesDefault, DWORD* modifiers, DWORD* virtualKey) {
  if (!name || !usesDefault || !modifiers || !virtualKey) return E_INVALIDARG;
  const auto it = m_records.find(QString::fromUtf16(name));
  if (it == m_records.end()) return E_INVALIDARG;
  *usesDefault = it->second.usesDefault;
  *modifiers = it->second.modifiers;
  *virtualKey = it->second.virtualKey;
  return S_OK;
}

HRESULT CHotKeyMgr::SetHotKey(BSTR name, BOOL usesDefault, DWORD modifiers, DWORD virtualKey) {
  if (!name) return E_INVALIDARG;
  const QString key = QString::fromUtf16(name);
  const auto it = m_records.find(key);
  if (it == m_records.end()) return E_INVALIDARG;
  Record& record = it->second;
  // The caller's combination is ignored here. Copying the default into the record lets GetHotKey
  // and Announce report the combination in force without looking at the flag.
  if (usesDefault) {
    modifiers = record.defaultModifiers;
    virtualKey = record.defaultVirtualKey;
  }
  record.usesDefault = usesDefault ? TRUE : FALSE;
  record.modifiers = modifiers;
  record.virtualKey = virtualKey;
  // The grab comes before the settings are opened, so the new combination works even when it
  // cannot be saved. Listeners are told by SaveRecord and hear nothing in that case.
  RegisterKey(key, modifiers, virtualKey);
  if (const ComPtr<IIMRegistryKey> settings = OpenSettings()) SaveRecord(key, settings.get());
  return S_OK;
}

// The key "HotKey" of the domain "HotKey_Config", made on first use.
ComPtr<IIMRegistryKey> CHotKeyMgr::OpenSettings() const {
  const auto registry = FindService<IIMRegistry>(m_services);
  ComPtr<IIMRegistryKey> domain;
  if (!registry ||
      FAILED(registry->RegisterDomain(BStr(kSettingsDomain).get(), REG_FILE_TYPE_DB, REG_SCOPE_CURRENTUSER,
                                      domain.Put())) ||
      !domain)
    return {};
  const BStr keyName(kSettingsKey);
  ComPtr<IIMRegistryKey> key;
  if (SUCCEEDED(domain->OpenKey(keyName.get(), key.Put())) && key) return key;
  // Emptied so that the second call starts from a null output, whatever the failed open left
  // there.
  key = nullptr;
  if (FAILED(domain->CreateKey(keyName.get(), key.Put()))) return {};
  return key;
}

void CHotKeyMgr::LoadRecord(const QString& name, IIMRegistryKey* settings) {
  ComPtr<IBaseData> stored;
  if (FAILED(settings->OpenKeyData(BStr(name).get(), stored.Put())) || !stored) return;
  Record& record = m_records.at(name);
  (void)stored->GetBool(u"bDefault", &record.usesDefault);
  // A combination is stored only for a key that is off its default, so there is none to read here.
  if (record.usesDefault) return;
  (void)stored->GetDword(u"dwModifiers", &record.modifiers);
  (void)stored->GetDword(u"dwVKey", &record.virtualKey);
}

void CHotKeyMgr::SaveRecord(const QString& name, IIMRegistryKey* settings) const {
  ComPtr<IBaseData> stored;
  if (FAILED(settings->CreateKeyData(BStr(name).get(), stored.Put())) || !stored) return;
  const Record& record = m_records.at(name);
  stored->SetBool(u"bDefault", record.usesDefault);
  if (!record.usesDefault) {
    stored->SetDword(u"dwModifiers", record.modifiers);
    stored->SetDword(u"dwVKey", record.virtualKey);
  }
  Announce(name, record);
}

// Grabs the key again with its new combination; a combination without modifiers or key is
// only released, so that the key has no effect. A refused grab is not reported.
void CHotKeyMgr::RegisterKey(const QString& name, DWORD modifiers, DWORD virtualKey) {
  const ATOM id = m_window.IdOf(name);
  // The identifier is 0 for an unknown name and also when its atom could not be added.
  if (id == 0 || !m_grabber || !m_window.IsWindow()) return;
  const HWND window = m_window.Handle();
  m_grabber->Release(window, id);
  const UINT flags = GrabModifiers(modifiers);
  // The extended flag alone (8) converts to 0 and so counts as having no modifiers.
  if (flags != 0 && virtualKey != 0) (void)m_grabber->Grab(window, id, flags, virtualKey);
}

// Tells every extension of the change event that answers it, in registration order.
void CHotKeyMgr::Announce(const QString& name, const Record& record) const {
  ComPtr<IIMExtensionPoint> point;
  ComPtr<IBaseArray> agents;
  if (!CsCmd::GetExtensionPoint(uuidof<IHotKeySink>(), point.Put()) || !point ||
      FAILED(point->GetAgents(nullptr, agents.Put())) || !agents)
    return;
  UINT count = 0;
  (void)agents->GetCount(&count);
  // The sinks are collected, each with a reference, before the first call, so a listener that
  // changes the registrations while it is called does not disturb the walk.
  std::vector<ComPtr<IHotKeySink>> listeners;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IIMExtensionAgent> agent;
    ComPtr<IHotKeySink> sink;
    if (SUCCEEDED(agents->GetUnknown(i, uuidof<IIMExtensionAgent>(), agent.PutVoid())) && agent &&
        SUCCEEDED(agent->GetProvider(sink.Put())) && sink)
      listeners.push_back(sink);
  }
  const BStr text(name);
  for (const ComPtr<IHotKeySink>& listener : listeners)
    (void)listener->OnHotKeyChanged(text.get(), record.usesDefault, record.modifiers, record.virtualKey);
}

// The owner pointer is not counted; the handler is a member of its owner and cannot outlive it.
void CHotKeyMgr::KeyPressHandler::OnHotKey(const QString& name) { m_owner->RouteKeyPress(name); }

void CHotKeyMgr::RouteKeyPress(const QString& name) const {
  const auto center = FindService<IIMDataRouteCenter>(m_services);
  ComPtr<IBaseData> item;
  // Without a route centre or a data object the press is dropped.
  if (!center || !BaseData::CreateData(item.Put()) || !item) return;
  item->SetStr(u"type", BaseData::Wide(name));
  (void)center->Route(kRoute, item.get(), nullptr, nullptr);
}

}  // namespace sundrix
