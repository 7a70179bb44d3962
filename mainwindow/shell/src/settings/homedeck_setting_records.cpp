// The records of the settings key: per-user sound, status, update, contact, video, block and
// shield settings, and the machine's proxy settings.
#include "interfaces/storage_registry.h"
#include "settings/homedeck_setting.h"
#include "settings/settings_store.h"
#include "shared/base_data.h"
#include "shared/path_util.h"
#include "shared/setting_records.h"

using namespace Qt::StringLiterals;

namespace homedeck {

namespace {

// GetStatusConfig puts this and the minutes below into the caller's variables first; if the user
// has no record yet, it also writes them into the new one.
constexpr BYTE kDefaultAwayStatus = 3;
constexpr DWORD kDefaultAwayMinutes = 5;
constexpr BYTE kDefaultUpdateMode = 2;
constexpr DWORD kDefaultAuthenticationType = 1;

// Runs only while a missing sound record is being made. The file paths are taken from the skin
// folder at that moment and stored as text, so a record that exists keeps its paths even if
// GetSkinDir later answers differently. "Sound/" is appended without a separator, which relies on
// GetSkinDir ending in one.
void soundDefaults(IBaseData* record) {
  const QString sounds = PathUtil::GetSkinDir() + u"Sound/"_s;
  (void)record->SetBool(u"bCloseAll", FALSE);
  (void)record->SetBool(u"bBuddyMsgStatus", TRUE);
  (void)record->SetStr(u"bsBuddyMsgFile", BaseData::Wide(sounds + u"msg.wav"_s));
  (void)record->SetBool(u"bSysMsgStatus", TRUE);
  (void)record->SetStr(u"bsSysMsgFile", BaseData::Wide(sounds + u"system.wav"_s));
  (void)record->SetBool(u"bBuddyLoginStatus", TRUE);
  (void)record->SetStr(u"bsBuddyLoginFile", BaseData::Wide(sounds + u"online.wav"_s));
}

void updateDefaults(IBaseData* record) { (void)record->SetByte(u"cUpdateMode", kDefaultUpdateMode); }

void buddyDefaults(IBaseData* record) { (void)record->SetDword(u"dwType", kDefaultAuthenticationType); }

// The video folder starts out as the skin folder and is stored as text, like the sound paths
// above.
void videoDefaults(IBaseData* record) {
  (void)record->SetBool(u"bDefault", TRUE);
  (void)record->SetByte(u"cDevice", 0);
  (void)record->SetStr(u"bsVideoDir", BaseData::Wide(PathUtil::GetSkinDir()));
}

// Fills a newly created agent object so that a first reader finds every one of these fields: agent
// off, no server or port, empty name and password.
void agentDefaults(IBaseData* agent) {
  (void)agent->SetBool(u"bUseAgent", FALSE);
  (void)agent->SetByte(u"cAgentType", 0);
  (void)agent->SetDword(u"dwServer", 0);
  (void)agent->SetDword(u"dwPort", 0);
  (void)agent->SetStr(u"bsName", u"");
  (void)agent->SetStr(u"bsPsw", u"");
}

// Passes one reference to the caller, who must release it. The pointer comes in by value, so a
// caller that still holds its own ComPtr, such as `record` in GetBuddyConfig, gives up only its
// own reference on return, and the one detached here stays with the outside caller.
template <typename T>
HRESULT handOut(ComPtr<T> object, T** out) {
  *out = object.detach();
  return S_OK;
}

ComPtr<IBaseArray> newArray() {
  ComPtr<IBaseArray> array;
  (void)BaseData::CreateArray(array.put());
  return array;
}

}  // namespace

// The Uin argument is ignored: sound settings are looked up for the signed-in user. The first call
// for a user also writes, because userRecord appends a record filled by soundDefaults.
HRESULT CHomedeckSetting::GetSoundConfig(DWORD, IBaseData* config) {
  if (!config) return E_POINTER;
  const auto k = key();
  if (!k) return E_FAIL;
  // A new record is stored on its own, so the caller's object never becomes the settings.
  const auto record = userRecord(k.get(), u"SoundCfg", selfUin(), soundDefaults);
  if (!record) return E_FAIL;
  return record->CopyTo(config);
}

// No defaults are passed, so userRecord answers null instead of making a record, and storing fails
// with E_FAIL until GetSoundConfig has made one for this user.
HRESULT CHomedeckSetting::SetSoundConfig(DWORD, IBaseData* config) {
  if (!config) return E_POINTER;
  // The temporary key lives to the end of this statement, which covers the look-up; the record is
  // then held by its own reference.
  const auto record = userRecord(key().get(), u"SoundCfg", selfUin());
  if (!record) return E_FAIL;
  return config->CopyTo(record.get());
}

// Does the find and the append itself instead of calling userRecord, because the defaults have to
// reach four output variables as well as the new record. With no record for the user, the caller
// gets on, 5 minutes, status 3 and switch back, and the same four values are stored.
HRESULT CHomedeckSetting::GetStatusConfig(DWORD uin, BOOL* on, DWORD* minutes, BYTE* status, BOOL* switchBack) {
  if (!on || !minutes || !status || !switchBack) return E_POINTER;
  const auto k = key();
  const auto records = SettingRecords::OpenArray(k.get(), u"StatusCfg");
  if (!records) return E_FAIL;
  *on = TRUE;
  *minutes = kDefaultAwayMinutes;
  *status = kDefaultAwayStatus;
  *switchBack = TRUE;
  // The results of the reads are ignored, which is why the defaults were put into the outputs
  // beforehand.
  if (const auto record = SettingRecords::FindByUin(records.get(), uin)) {
    (void)record->GetBool(u"bStatusOn", on);
    (void)record->GetDword(u"dwTime", minutes);
    (void)record->GetByte(u"cStatus", status);
    (void)record->GetBool(u"bAutoSwitch", switchBack);
    return S_OK;
  }
  // Reached only when the search found nothing, so a user does not get a second record here.
  const auto record = SettingRecords::AppendUinRecord(records.get(), uin);
  if (!record) return E_FAIL;
  (void)record->SetBool(u"bStatusOn", *on);
  (void)record->SetDword(u"dwTime", *minutes);
  (void)record->SetByte(u"cStatus", *status);
  (void)record->SetBool(u"bAutoSwitch", *switchBack);
  return S_OK;
}

// Changes an existing record only; E_FAIL when the user has none. GetStatusConfig is the method
// that makes it.
HRESULT CHomedeckSetting::SetStatusConfig(DWORD uin, BOOL on, DWORD minutes, BYTE status, BOOL switchBack) {
  const auto record = userRecord(key().get(), u"StatusCfg", uin);
  if (!record) return E_FAIL;
  (void)record->SetDword(u"dwUin", uin);
  (void)record->SetBool(u"bStatusOn", on);
  (void)record->SetDword(u"dwTime", minutes);
  (void)record->SetByte(u"cStatus", status);
  (void)record->SetBool(u"bAutoSwitch", switchBack);
  return S_OK;
}

HRESULT CHomedeckSetting::GetUpdateMode(DWORD uin, BYTE* mode) {
  if (!mode) return E_POINTER;
  const auto k = key();
  // Passing updateDefaults makes this getter create the record when it is missing, which
  // SetUpdateMode below depends on.
  const auto record = userRecord(k.get(), u"AutoUpdateSettings", uin, updateDefaults);
  if (!record) return E_FAIL;
  *mode = kDefaultUpdateMode;
  (void)record->GetByte(u"cUpdateMode", mode);
  return S_OK;
}

// Looks the record up without defaults, so E_FAIL is the answer until GetUpdateMode has created
// one for this Uin.
HRESULT CHomedeckSetting::SetUpdateMode(DWORD uin, BYTE mode) {
  const auto record = userRecord(key().get(), u"AutoUpdateSettings", uin);
  if (!record) return E_FAIL;
  (void)record->SetDword(u"dwUin", uin);
  (void)record->SetByte(u"cUpdateMode", mode);
  return S_OK;
}

// The proxy settings are one object directly under the key, not an array of records by Uin, so all
// users of the machine share them. The caller receives the same object that was opened or created,
// not a copy made here.
HRESULT CHomedeckSetting::GetAgentConfig(IBaseData** config) {
  if (!config) return E_POINTER;
  *config = nullptr;
  const auto k = key();
  if (!k) return E_FAIL;
  ComPtr<IBaseData> agent;
  if (SUCCEEDED(k->OpenKeyData(BStr(u"AgentCfg").get(), agent.put())) && agent) return handOut(agent, config);
  // Reached when the object cannot be opened. The defaults are written after the creation, into
  // the object the key returned.
  if (FAILED(k->CreateKeyData(BStr(u"AgentCfg").get(), agent.put())) || !agent) return E_FAIL;
  agentDefaults(agent.get());
  return handOut(agent, config);
}

// Unlike the per-user setters that need an existing record, this one asks the key to create the
// object itself, so GetAgentConfig need not have run before. The values go from the caller's
// object into the key's.
HRESULT CHomedeckSetting::SetAgentConfig(IBaseData* config) {
  if (!config) return E_POINTER;
  const auto k = key();
  ComPtr<IBaseData> agent;
  if (!k || FAILED(k->CreateKeyData(BStr(u"AgentCfg").get(), agent.put())) || !agent) return E_FAIL;
  return config->CopyTo(agent.get());
}

// Hands out the record itself, where GetSoundConfig fills an object of the caller's. A missing
// record is created with authentication type 1 first.
HRESULT CHomedeckSetting::GetBuddyConfig(DWORD uin, IBaseData** config) {
  if (!config) return E_POINTER;
  *config = nullptr;
  const auto k = key();
  auto record = userRecord(k.get(), u"bBuddyConfig", uin, buddyDefaults);
  if (!record) return E_FAIL;
  return handOut(record, config);
}

HRESULT CHomedeckSetting::SetBuddyConfig(DWORD uin, IBaseData* config) {
  if (!config) return E_POINTER;
  const auto record = userRecord(key().get(), u"bBuddyConfig", uin);
  if (!record) return E_FAIL;
  DWORD type = 0;
  // Only "dwType" is taken over; other fields in the caller's object are ignored. Without that
  // field the record stays as it is and the answer is still S_OK.
  if (SUCCEEDED(config->GetDword(u"dwType", &type))) (void)record->SetDword(u"dwType", type);
  return S_OK;
}

// Works like GetBuddyConfig, but for the signed-in user, with videoDefaults filling a missing
// record.
HRESULT CHomedeckSetting::GetVideoConfig(IBaseData** config) {
  if (!config) return E_POINTER;
  *config = nullptr;
  const auto k = key();
  auto record = userRecord(k.get(), u"VideoCfg", selfUin(), videoDefaults);
  if (!record) return E_FAIL;
  return handOut(record, config);
}

HRESULT CHomedeckSetting::SetVideoConfig(IBaseData* config) {
  if (!config) return E_POINTER;
  // Without a record nothing is copied and S_OK is returned all the same; GetVideoConfig is what
  // creates the record.
  if (const auto record = userRecord(key().get(), u"VideoCfg", selfUin())) (void)config->CopyTo(record.get());
  return S_OK;
}

// Contacts the signed-in user blocked.

HRESULT CHomedeckSetting::IsPutOut(DWORD uin, BOOL* out) {
  if (!out) return E_POINTER;
  *out = FALSE;
  // Asking must not create anything, so no defaults are passed. A user without a record has
  // blocked nobody: FALSE with S_OK. A record whose list cannot be read gives E_FAIL, with *out
  // still FALSE.
  const auto record = userRecord(key().get(), u"PutoutCfg", selfUin());
  if (!record) return S_OK;
  ComPtr<IBaseArray> list;
  if (FAILED(record->GetArray(u"arOneList", list.put())) || !list) return E_FAIL;
  *out = settings_store::ContainsDword(list.get(), uin) ? TRUE : FALSE;
  return S_OK;
}

HRESULT CHomedeckSetting::GetPutOutList(IBaseArray** list) {
  if (!list) return E_POINTER;
  ComPtr<IBaseArray> stored;
  if (const auto record = userRecord(key().get(), u"PutoutCfg", selfUin()))
    (void)record->GetArray(u"arOneList", stored.put());
  // The caller gets an empty array when nothing is stored. That array is not attached to the
  // settings, so additions to it are kept only if it is passed to SetPutOutList.
  return handOut(stored ? stored : newArray(), list);
}

HRESULT CHomedeckSetting::SetPutOutList(IBaseArray* list) {
  if (!list) return E_POINTER;
  // The empty function matters: a non-null `defaults` is what tells userRecord to make a missing
  // record. It has nothing to add, since the list is set on the next line.
  const auto record = userRecord(key().get(), u"PutoutCfg", selfUin(), [](IBaseData*) {});
  if (record) (void)record->SetArray(u"arOneList", list);
  return S_OK;
}

// Members of groups and discussions whose messages the signed-in user does not want. The
// lists passed in are stored themselves.

ComPtr<IBaseData> CHomedeckSetting::shieldGroup(DWORD group) {
  // The data is nested: the user's record holds "arSheildGroups", each entry there has a
  // "dwGroupID" and its own array "arSheildUins". This look-up creates none of these levels, so
  // the three readers that use it leave the settings unchanged.
  const auto record = userRecord(key().get(), u"GroupSheild", selfUin());
  ComPtr<IBaseArray> groups;
  if (!record || FAILED(record->GetArray(u"arSheildGroups", groups.put()))) return {};
  return settings_store::FindByGroup(groups.get(), group);
}

// Builds whichever level is missing on the way down: the user's record, the array of groups, then
// the group's entry. For a second group, say 20 after 10, the first two exist and only an entry
// for 20 is appended.
HRESULT CHomedeckSetting::SetShieldList(DWORD group, IBaseArray* list) {
  if (!list) return E_POINTER;
  const auto record = userRecord(key().get(), u"GroupSheild", selfUin(), [](IBaseData*) {});
  if (!record) return S_OK;
  ComPtr<IBaseArray> groups;
  // The array is created only if it cannot be read; because of the && an existing array is never
  // replaced by a new one.
  if (FAILED(record->GetArray(u"arSheildGroups", groups.put())) &&
      FAILED(record->CreateArray(u"arSheildGroups", groups.put())))
    return S_OK;
  // An existing entry gets the new list in place of the old one, which keeps one entry per group;
  // appending again would leave FindByGroup returning the older entry.
  if (const auto entry = settings_store::FindByGroup(groups.get(), group)) {
    (void)entry->SetArray(u"arSheildUins", list);
    return S_OK;
  }
  // The entry gets its group number and list before it joins the array, so no half-filled entry is
  // stored.
  ComPtr<IBaseData> entry;
  if (!BaseData::CreateData(entry.put())) return S_OK;
  (void)entry->SetDword(u"dwGroupID", group);
  (void)entry->SetArray(u"arSheildUins", list);
  (void)groups->AddData(entry.get());
  return S_OK;
}

HRESULT CHomedeckSetting::GetShieldList(DWORD group, IBaseArray** list) {
  if (!list) return E_POINTER;
  ComPtr<IBaseArray> stored;
  if (const auto entry = shieldGroup(group)) (void)entry->GetArray(u"arSheildUins", stored.put());
  return handOut(stored ? stored : newArray(), list);
}

HRESULT CHomedeckSetting::GetShieldCount(DWORD group, int* count) {
  if (!count) return E_POINTER;
  *count = 0;
  ComPtr<IBaseArray> stored;
  UINT n = 0;
  // The steps are chained so that `stored` is used only after the entry was found and its array
  // read; a failure at any point leaves the count at 0 with S_OK.
  if (const auto entry = shieldGroup(group);
      entry && SUCCEEDED(entry->GetArray(u"arSheildUins", stored.put())) && SUCCEEDED(stored->GetCount(&n)))
    *count = int(n);
  return S_OK;
}

HRESULT CHomedeckSetting::IsShielded(DWORD uin, DWORD group, BOOL* shielded) {
  if (!shielded) return E_POINTER;
  *shielded = FALSE;
  ComPtr<IBaseArray> stored;
  // A group without an entry shields nobody, so FALSE stands and the call still succeeds.
  if (const auto entry = shieldGroup(group); entry && SUCCEEDED(entry->GetArray(u"arSheildUins", stored.put())))
    *shielded = settings_store::ContainsDword(stored.get(), uin) ? TRUE : FALSE;
  return S_OK;
}

}  // namespace homedeck
