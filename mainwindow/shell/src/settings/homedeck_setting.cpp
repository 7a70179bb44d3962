/*
 * Keeps the program's settings in a key of the storage registry and puts some of them into effect
 * at once, through the autostart entry, the manager or the sound player. Methods reach the key
 * through Key() on each call instead of holding it. Plain values pass through GetPlain and the
 * small typed setters, while settings of one user are records in arrays that UserRecord looks up
 * by number and, if given defaults, creates. Several per-user setters only change an existing
 * record, so the matching getter has to run first for a new user. Many setters return S_OK even
 * when nothing could be stored.
 */
#include "settings/homedeck_setting.h"

#include <QFileInfo>

#include "interfaces/homedeck.h"
#include "interfaces/storage_registry.h"
#include "port/answer_as.h"
#include "port/sound_player.h"
#include "settings/autostart.h"
#include "settings/settings_store.h"
#include "shared/base_data.h"
#include "shared/path_util.h"
#include "shared/setting_records.h"

using namespace Qt::StringLiterals;

namespace homedeck {

namespace {

// The temporary lives until the end of the full expression, so Name(field).get() may be passed to
// a call but must not be kept in a variable.
BStr Name(const char16_t* text) { return BStr(text); }

// The default window of an account seen for the first time: 268 by 627 pixels near the right
// edge of the primary screen.
RECT DefaultWindowRect(int screenWidth) { return RECT{screenWidth - 308, 100, screenWidth - 40, 727}; }

// Looks at the last four characters only, in any case: "a.MP3" matches, while a path shorter than
// four characters does not.
bool IsMp3(const QString& file) { return file.right(4).toLower() == u".mp3"_s; }

}  // namespace

CHomedeckSetting::CHomedeckSetting() : CHomedeckSetting(DefaultEnvironment()) {}

CHomedeckSetting::CHomedeckSetting(SettingEnvironment environment) : m_env(std::move(environment)) {}

// CloseMedia has to accept 0, because StopSounds leaves that value behind and the destructor
// closes whatever the member holds.
CHomedeckSetting::~CHomedeckSetting() { port::CloseMedia(m_mediaDevice); }

// IDispatch is answered here, with the cast through IHomedeckSetting fixing which base pointer is
// handed out; other interfaces are left to ComObject.
HRESULT CHomedeckSetting::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IDispatch>())
    return AnswerAs(static_cast<IDispatch*>(static_cast<IHomedeckSetting*>(this)), object);
  return ComObject::QueryInterface(riid, object);
}

HRESULT CHomedeckSetting::GetClassInfo(ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

// The result can be empty, so it needs a test before it is dereferenced. The m_storeSecured flag
// limits the file protection to the first successful open by this object.
ComPtr<IIMRegistryKey> CHomedeckSetting::Key() {
  const auto registry = FindService<IIMRegistry>(m_env.services);
  auto opened = settings_store::OpenKey(registry.get());
  // The key holds the proxy password and the users' records: once it has been reached, the
  // database file is kept away from other system users.
  if (opened && !m_storeSecured) {
    settings_store::KeepPrivate(m_env.registryFile);
    m_storeSecured = true;
  }
  return opened;
}

// Without a callback the number is 0, and the per-user records are then looked up under 0.
DWORD CHomedeckSetting::SelfUin() const { return m_env.selfUin ? m_env.selfUin() : 0; }

// Finds the record of `uin` in the array `name`. A null `defaults` makes this a pure lookup that
// returns empty for an unknown user; a non-null one makes it create the record. The new object
// gets its number first, then its defaults, and joins the array last, so a record whose number
// could not be set is never added.
ComPtr<IBaseData> CHomedeckSetting::UserRecord(IIMRegistryKey* key, const char16_t* name, DWORD uin,
                                               void (*defaults)(IBaseData*)) {
  const auto records = SettingRecords::OpenArray(key, name);
  if (!records) return {};
  if (auto found = SettingRecords::FindByUin(records.get(), uin); found || !defaults) return found;
  ComPtr<IBaseData> record;
  if (!BaseData::CreateData(record.Put()) || FAILED(record->SetDword(u"dwUin", uin))) return {};
  defaults(record.get());
  if (FAILED(records->AddData(record.get()))) return {};
  return record;
}

// Writes the fallback first and drops the result of the read, so a missing key or field still
// gives S_OK with the fallback. This relies on the reader leaving *value alone when it fails.
// `read` selects the typed getter of the key, which lets one body serve BOOL, BYTE and DWORD.
template <typename Value>
HRESULT CHomedeckSetting::GetPlain(const char16_t* field, Value fallback, Value* value,
                                   HRESULT (IIMRegistryKey::*read)(BSTR, Value*)) {
  if (!value) return E_POINTER;
  *value = fallback;
  if (const auto k = Key()) (void)(k.get()->*read)(Name(field).get(), value);
  return S_OK;
}

HRESULT CHomedeckSetting::GetBool(const char16_t* field, BOOL fallback, BOOL* value) {
  return GetPlain(field, fallback, value, &IIMRegistryKey::GetBool);
}

HRESULT CHomedeckSetting::GetByte(const char16_t* field, BYTE fallback, BYTE* value) {
  return GetPlain(field, fallback, value, &IIMRegistryKey::GetByte);
}

HRESULT CHomedeckSetting::GetDword(const char16_t* field, DWORD fallback, DWORD* value) {
  return GetPlain(field, fallback, value, &IIMRegistryKey::GetDWord);
}

// Differs from GetPlain in two ways: a field that was never stored is written back with its
// fallback, and without a key the answer is 0 instead of the fallback. A first read of
// MicrophoneSize thus returns 30 and stores 30.
HRESULT CHomedeckSetting::GetVolume(const char16_t* field, DWORD fallback, DWORD* value) {
  if (!value) return E_POINTER;
  *value = 0;
  const auto k = Key();
  if (!k) return S_OK;
  // Only the not-found code brings in the fallback; after another failure no default is stored
  // over the field.
  if (k->GetDWord(Name(field).get(), value) == E_BD_NOTFOUND) {
    *value = fallback;
    (void)k->SetDWord(Name(field).get(), fallback);
  }
  return S_OK;
}

// *value must be null or a valid BSTR on entry, because the old string is freed before the new one
// replaces it. When nothing can be read the caller's string stays as it was and the result is
// still S_OK. The caller owns the string it receives.
HRESULT CHomedeckSetting::GetString(const char16_t* field, BSTR* value) {
  if (!value) return E_POINTER;
  BStr stored;
  if (const auto k = Key(); k && SUCCEEDED(k->GetString(Name(field).get(), stored.Put()))) {
    SysFreeString(*value);
    *value = stored.Detach();
  }
  return S_OK;
}

// Like the other plain setters, this drops the result of the write and returns S_OK even when the
// key cannot be opened.
HRESULT CHomedeckSetting::SetBool(const char16_t* field, BOOL value) {
  if (const auto k = Key()) (void)k->SetBool(Name(field).get(), value);
  return S_OK;
}

HRESULT CHomedeckSetting::SetByte(const char16_t* field, BYTE value) {
  if (const auto k = Key()) (void)k->SetByte(Name(field).get(), value);
  return S_OK;
}

HRESULT CHomedeckSetting::SetDword(const char16_t* field, DWORD value) {
  if (const auto k = Key()) (void)k->SetDWord(Name(field).get(), value);
  return S_OK;
}

HRESULT CHomedeckSetting::SetString(const char16_t* field, BSTR value) {
  if (const auto k = Key()) (void)k->SetString(Name(field).get(), value);
  return S_OK;
}

// Answers from the presence of the desktop entry, not from the stored bAutoStart flag, so an entry
// deleted by hand reads as off.
HRESULT CHomedeckSetting::GetAutoStart(BOOL* on) {
  if (!on) return E_POINTER;
  *on = autostart::EntryExists(m_env.autostartEntry) ? TRUE : FALSE;
  return S_OK;
}

// Stores the choice before touching the entry. Switching off needs no launcher; switching on
// returns E_FAIL if the launcher is not a regular file, and then leaves the entry as it was.
HRESULT CHomedeckSetting::SetAutoStart(BOOL on) {
  (void)SetBool(u"bAutoStart", on);
  if (!on) {
    (void)autostart::RemoveEntry(m_env.autostartEntry);
    return S_OK;
  }
  if (!QFileInfo(m_env.launcher).isFile()) {
    // The user learns why nothing changed; the program goes on.
    if (const auto manager = FindService<IHomedeckMgr>(m_env.services))
      (void)manager->ShowMessageBox(u"提示"_s, u"没找到执行程序，自动运行失败!"_s, kBoxOk, nullptr);
    return E_FAIL;
  }
  // Failures to write the entry are not reported, as the stored choice already is.
  (void)autostart::WriteEntry(m_env.autostartEntry, m_env.launcher);
  return S_OK;
}

HRESULT CHomedeckSetting::GetTopMost(BOOL* on) { return GetBool(u"bIsTopMost", FALSE, on); }

// Stores the value and then has the manager apply it to the running program; when no manager is
// found, only the stored value changes. SetAutoHide works the same way.
HRESULT CHomedeckSetting::SetTopMost(BOOL on) {
  (void)SetBool(u"bIsTopMost", on);
  if (const auto manager = FindService<IHomedeckMgr>(m_env.services)) (void)manager->ApplyTopMost(on);
  return S_OK;
}

HRESULT CHomedeckSetting::GetAutoHide(BOOL* on) { return GetBool(u"bAutoHide", TRUE, on); }

HRESULT CHomedeckSetting::SetAutoHide(BOOL on) {
  (void)SetBool(u"bAutoHide", on);
  if (const auto manager = FindService<IHomedeckMgr>(m_env.services)) (void)manager->ApplyAutoHide(on);
  return S_OK;
}

// Unlike GetBool, this passes the key's own result code on to the caller. TRUE is set beforehand,
// and a missing key counts as success with TRUE.
HRESULT CHomedeckSetting::GetNoExit(BOOL* on) {
  if (!on) return E_POINTER;
  *on = TRUE;
  const auto k = Key();
  if (!k) return S_OK;
  return k->GetBool(Name(u"bNoExit").get(), on);
}

HRESULT CHomedeckSetting::SetNoExit(BOOL on) { return SetBool(u"bNoExit", on); }

// The default rectangle is written first, so a coordinate absent from a found record keeps its
// default. On a 1920 wide screen that is left 1612 and right 1880. An account with no record gets
// the default stored through SetWindowPos, and the next call then finds it.
HRESULT CHomedeckSetting::GetWindowPos(BSTR account, RECT* rect) {
  if (!rect) return E_POINTER;
  *rect = DefaultWindowRect(m_env.screenWidth ? m_env.screenWidth() : 0);
  const QString owner = ToQString(account);
  const auto records = SettingRecords::OpenArray(Key().get(), u"arHomedeckPosition");
  // The caller's rectangle already holds the default when this fails.
  if (!records) return E_FAIL;
  if (const auto record = settings_store::FindByAccount(records.get(), owner)) {
    (void)record->GetInt(u"nLeft", &rect->left);
    (void)record->GetInt(u"nTop", &rect->top);
    (void)record->GetInt(u"nRight", &rect->right);
    (void)record->GetInt(u"nBottom", &rect->bottom);
    return S_OK;
  }
  return SetWindowPos(account, rect->left, rect->top, rect->right, rect->bottom);
}

HRESULT CHomedeckSetting::SetWindowPos(BSTR account, int left, int top, int right, int bottom) {
  const QString owner = ToQString(account);
  const auto records = SettingRecords::OpenArray(Key().get(), u"arHomedeckPosition");
  if (!records) return S_OK;
  auto record = settings_store::FindByAccount(records.get(), owner);
  // Has to be taken before CreateData fills `record`; afterwards a new record could not be told
  // from a found one, and a found one would be added twice.
  const bool isNew = !record;
  if (isNew && !BaseData::CreateData(record.Put())) return S_OK;
  (void)record->SetStr(u"strAccount", BaseData::Wide(owner));
  (void)record->SetInt(u"nLeft", left);
  (void)record->SetInt(u"nTop", top);
  (void)record->SetInt(u"nRight", right);
  (void)record->SetInt(u"nBottom", bottom);
  if (isNew) (void)records->AddData(record.get());
  return S_OK;
}

// The exchange sets the member to 0 while handing the old device to CloseMedia, so a later call or
// the destructor does not close the same device again.
void CHomedeckSetting::StopSounds() {
  port::StopSoundFile();
  port::CloseMedia(std::exchange(m_mediaDevice, 0));
}

// Files ending in .mp3, or any file when `media` is set, go to the media device; the rest go to
// the sound file player. `loop` reaches only the latter.
HRESULT CHomedeckSetting::PlaySoundFile(BSTR file, BOOL loop, BOOL stop, BOOL media) {
  QString path = ToQString(file);
  const bool useMedia = IsMp3(path) || media;
  // Runs ahead of the checks below, so a call with an empty path still silences what was playing.
  // It also frees m_mediaDevice for the new device.
  StopSounds();
  if (stop && !useMedia) return S_OK;
  if (path.isEmpty()) return E_FAIL;
  // Stored paths may carry the separators they were written with.
  (void)PathUtil::ToSlashes(path);
  // Files that cannot be played are not reported.
  if (useMedia) {
    // The device is kept because playback goes on after the return; StopSounds or the destructor
    // closes it.
    m_mediaDevice = port::OpenMediaFile(path);
    (void)port::PlayMedia(m_mediaDevice);
  } else {
    (void)port::PlaySoundFile(path, loop != 0);
  }
  return S_OK;
}

// The field names in these accessors are the storage format: a getter and its setter must use the
// same text, and renaming one would orphan values already stored. The number given to a getter is
// its fallback.
HRESULT CHomedeckSetting::GetContactHeadMode(DWORD* mode) { return GetDword(u"dwContactHeadMode", 2, mode); }
HRESULT CHomedeckSetting::SetContactHeadMode(DWORD mode) { return SetDword(u"dwContactHeadMode", mode); }
HRESULT CHomedeckSetting::GetVideoWindowSize(DWORD* size) { return GetDword(u"FauxcamSize", 0, size); }
HRESULT CHomedeckSetting::SetVideoWindowSize(DWORD size) { return SetDword(u"FauxcamSize", size); }
// The two volumes use GetVolume, so the first read stores 30 or 100; the other numeric getters
// here leave the store untouched.
HRESULT CHomedeckSetting::GetMicrophoneSize(DWORD* size) { return GetVolume(u"MicrophoneSize", 30, size); }
HRESULT CHomedeckSetting::SetMicrophoneSize(DWORD size) { return SetDword(u"MicrophoneSize", size); }
HRESULT CHomedeckSetting::GetSpeakerSize(DWORD* size) { return GetVolume(u"SpeakerSize", 100, size); }
HRESULT CHomedeckSetting::SetSpeakerSize(DWORD size) { return SetDword(u"SpeakerSize", size); }
HRESULT CHomedeckSetting::GetNetOperatorsType(BYTE* type) { return GetByte(u"NetOperatorsType", 0, type); }
HRESULT CHomedeckSetting::SetNetOperatorsType(BYTE type) { return SetByte(u"NetOperatorsType", type); }
HRESULT CHomedeckSetting::GetGiftXmlFileVersion(DWORD* version) { return GetDword(u"GiftXmlFileVersion", 0, version); }
HRESULT CHomedeckSetting::SetGiftXmlFileVersion(DWORD version) { return SetDword(u"GiftXmlFileVersion", version); }
// The address getters have no fallback: with nothing stored, the caller's string is left
// unchanged.
HRESULT CHomedeckSetting::GetPresentGiftUrl(BSTR* url) { return GetString(u"PresentGiftUrl", url); }
HRESULT CHomedeckSetting::SetPresentGiftUrl(BSTR url) { return SetString(u"PresentGiftUrl", url); }
HRESULT CHomedeckSetting::GetGroupBoxUrl(BSTR* url) { return GetString(u"GroupBoxUrl", url); }
HRESULT CHomedeckSetting::SetGroupBoxUrl(BSTR url) { return SetString(u"GroupBoxUrl", url); }

// The records of the settings key: per-user sound, status, update, contact, video, block and
// shield settings, and the machine's proxy settings.
namespace {

// The away values serve both as the answer for an unknown user and as the content of the record
// stored for that user, so the two cannot drift apart.
constexpr BYTE kDefaultAwayStatus = 3;
constexpr DWORD kDefaultAwayMinutes = 5;
constexpr BYTE kDefaultUpdateMode = 2;
constexpr DWORD kDefaultAuthenticationType = 1;

// The full paths are fixed when the record is created; a later change of the skin folder does not
// alter records already stored. The joined text relies on GetSkinDir ending in a separator.
void SoundDefaults(IBaseData* record) {
  const QString sounds = PathUtil::GetSkinDir() + u"Sound/"_s;
  (void)record->SetBool(u"bCloseAll", FALSE);
  (void)record->SetBool(u"bBuddyMsgStatus", TRUE);
  (void)record->SetStr(u"bsBuddyMsgFile", BaseData::Wide(sounds + u"msg.wav"_s));
  (void)record->SetBool(u"bSysMsgStatus", TRUE);
  (void)record->SetStr(u"bsSysMsgFile", BaseData::Wide(sounds + u"system.wav"_s));
  (void)record->SetBool(u"bBuddyLoginStatus", TRUE);
  (void)record->SetStr(u"bsBuddyLoginFile", BaseData::Wide(sounds + u"online.wav"_s));
}

void UpdateDefaults(IBaseData* record) { (void)record->SetByte(u"cUpdateMode", kDefaultUpdateMode); }

void BuddyDefaults(IBaseData* record) { (void)record->SetDword(u"dwType", kDefaultAuthenticationType); }

void VideoDefaults(IBaseData* record) {
  (void)record->SetBool(u"bDefault", TRUE);
  (void)record->SetByte(u"cDevice", 0);
  (void)record->SetStr(u"bsVideoDir", BaseData::Wide(PathUtil::GetSkinDir()));
}

// Writes every proxy field, even the empty ones, so later reads find each of them present.
void AgentDefaults(IBaseData* agent) {
  (void)agent->SetBool(u"bUseAgent", FALSE);
  (void)agent->SetByte(u"cAgentType", 0);
  (void)agent->SetDword(u"dwServer", 0);
  (void)agent->SetDword(u"dwPort", 0);
  (void)agent->SetStr(u"bsName", u"");
  (void)agent->SetStr(u"bsPsw", u"");
}

// Passes one reference to the caller, who must release it. The parameter is taken by value, so a
// named pointer passed in keeps its own reference. The old content of *out is overwritten without
// a release.
template <typename T>
HRESULT HandOut(ComPtr<T> object, T** out) {
  *out = object.Detach();
  return S_OK;
}

// Returns an empty pointer if the array cannot be created; a list getter then hands out null with
// S_OK.
ComPtr<IBaseArray> NewArray() {
  ComPtr<IBaseArray> array;
  (void)BaseData::CreateArray(array.Put());
  return array;
}

}  // namespace

// The number passed in is ignored: the record is always that of SelfUin(). The first request for a
// user creates it from SoundDefaults, then its fields are copied into the caller's object.
HRESULT CHomedeckSetting::GetSoundConfig(DWORD, IBaseData* config) {
  if (!config) return E_POINTER;
  const auto k = Key();
  if (!k) return E_FAIL;
  // A new record is stored on its own, so the caller's object never becomes the settings.
  const auto record = UserRecord(k.get(), u"SoundCfg", SelfUin(), SoundDefaults);
  if (!record) return E_FAIL;
  return record->CopyTo(config);
}

// Copies in the opposite direction and creates nothing: without a stored record it returns E_FAIL,
// so GetSoundConfig has to have run once for this user.
HRESULT CHomedeckSetting::SetSoundConfig(DWORD, IBaseData* config) {
  if (!config) return E_POINTER;
  const auto record = UserRecord(Key().get(), u"SoundCfg", SelfUin());
  if (!record) return E_FAIL;
  return config->CopyTo(record.get());
}

// All four outputs are required. They are untouched if the array cannot be opened, and after that
// they hold defaults which a found record overrides field by field. For an unknown user the same
// defaults, such as 5 minutes, are stored as a new record.
HRESULT CHomedeckSetting::GetStatusConfig(DWORD uin, BOOL* on, DWORD* minutes, BYTE* status, BOOL* switchBack) {
  if (!on || !minutes || !status || !switchBack) return E_POINTER;
  const auto k = Key();
  const auto records = SettingRecords::OpenArray(k.get(), u"StatusCfg");
  if (!records) return E_FAIL;
  *on = TRUE;
  *minutes = kDefaultAwayMinutes;
  *status = kDefaultAwayStatus;
  *switchBack = TRUE;
  if (const auto record = SettingRecords::FindByUin(records.get(), uin)) {
    (void)record->GetBool(u"bStatusOn", on);
    (void)record->GetDword(u"dwTime", minutes);
    (void)record->GetByte(u"cStatus", status);
    (void)record->GetBool(u"bAutoSwitch", switchBack);
    return S_OK;
  }
  const auto record = SettingRecords::AppendUinRecord(records.get(), uin);
  // The outputs already hold the defaults here, even though the call reports failure.
  if (!record) return E_FAIL;
  (void)record->SetBool(u"bStatusOn", *on);
  (void)record->SetDword(u"dwTime", *minutes);
  (void)record->SetByte(u"cStatus", *status);
  (void)record->SetBool(u"bAutoSwitch", *switchBack);
  return S_OK;
}

// Changes an existing record only; a user unknown to StatusCfg gives E_FAIL until GetStatusConfig
// has created the record.
HRESULT CHomedeckSetting::SetStatusConfig(DWORD uin, BOOL on, DWORD minutes, BYTE status, BOOL switchBack) {
  const auto record = UserRecord(Key().get(), u"StatusCfg", uin);
  if (!record) return E_FAIL;
  (void)record->SetDword(u"dwUin", uin);
  (void)record->SetBool(u"bStatusOn", on);
  (void)record->SetDword(u"dwTime", minutes);
  (void)record->SetByte(u"cStatus", status);
  (void)record->SetBool(u"bAutoSwitch", switchBack);
  return S_OK;
}

// Creates the user's record on first use. The default is assigned again before the read so that a
// record lacking cUpdateMode still yields 2.
HRESULT CHomedeckSetting::GetUpdateMode(DWORD uin, BYTE* mode) {
  if (!mode) return E_POINTER;
  const auto k = Key();
  const auto record = UserRecord(k.get(), u"AutoUpdateSettings", uin, UpdateDefaults);
  if (!record) return E_FAIL;
  *mode = kDefaultUpdateMode;
  (void)record->GetByte(u"cUpdateMode", mode);
  return S_OK;
}

// Without defaults UserRecord creates nothing, so GetUpdateMode must have made the record first.
HRESULT CHomedeckSetting::SetUpdateMode(DWORD uin, BYTE mode) {
  const auto record = UserRecord(Key().get(), u"AutoUpdateSettings", uin);
  if (!record) return E_FAIL;
  (void)record->SetDword(u"dwUin", uin);
  (void)record->SetByte(u"cUpdateMode", mode);
  return S_OK;
}

// The proxy settings belong to the key itself, not to a user, so no number is involved. The caller
// owns the returned reference.
HRESULT CHomedeckSetting::GetAgentConfig(IBaseData** config) {
  if (!config) return E_POINTER;
  *config = nullptr;
  const auto k = Key();
  if (!k) return E_FAIL;
  ComPtr<IBaseData> agent;
  if (SUCCEEDED(k->OpenKeyData(BStr(u"AgentCfg").get(), agent.Put())) && agent) return HandOut(agent, config);
  // Reached only when opening gave nothing, which keeps the defaults from overwriting a proxy that
  // is already stored.
  if (FAILED(k->CreateKeyData(BStr(u"AgentCfg").get(), agent.Put())) || !agent) return E_FAIL;
  AgentDefaults(agent.get());
  return HandOut(agent, config);
}

// Creates the key data itself, so unlike the per-user setters it needs no earlier read.
HRESULT CHomedeckSetting::SetAgentConfig(IBaseData* config) {
  if (!config) return E_POINTER;
  const auto k = Key();
  ComPtr<IBaseData> agent;
  if (!k || FAILED(k->CreateKeyData(BStr(u"AgentCfg").get(), agent.Put())) || !agent) return E_FAIL;
  return config->CopyTo(agent.get());
}

// Hands out the object UserRecord found or added, with no copy in between as GetSoundConfig makes.
HRESULT CHomedeckSetting::GetBuddyConfig(DWORD uin, IBaseData** config) {
  if (!config) return E_POINTER;
  *config = nullptr;
  const auto k = Key();
  auto record = UserRecord(k.get(), u"bBuddyConfig", uin, BuddyDefaults);
  if (!record) return E_FAIL;
  return HandOut(record, config);
}

// Takes over dwType alone, so a different dwUin in the caller's object cannot move the record to
// another user. If dwType is absent the record stays unchanged and the result is S_OK.
HRESULT CHomedeckSetting::SetBuddyConfig(DWORD uin, IBaseData* config) {
  if (!config) return E_POINTER;
  const auto record = UserRecord(Key().get(), u"bBuddyConfig", uin);
  if (!record) return E_FAIL;
  DWORD type = 0;
  if (SUCCEEDED(config->GetDword(u"dwType", &type))) (void)record->SetDword(u"dwType", type);
  return S_OK;
}

HRESULT CHomedeckSetting::GetVideoConfig(IBaseData** config) {
  if (!config) return E_POINTER;
  *config = nullptr;
  const auto k = Key();
  auto record = UserRecord(k.get(), u"VideoCfg", SelfUin(), VideoDefaults);
  if (!record) return E_FAIL;
  return HandOut(record, config);
}

// For a user without a record nothing is stored, yet the result is S_OK; GetVideoConfig creates
// that record.
HRESULT CHomedeckSetting::SetVideoConfig(IBaseData* config) {
  if (!config) return E_POINTER;
  if (const auto record = UserRecord(Key().get(), u"VideoCfg", SelfUin())) (void)config->CopyTo(record.get());
  return S_OK;
}

// Contacts the signed-in user blocked.

HRESULT CHomedeckSetting::IsPutOut(DWORD uin, BOOL* out) {
  if (!out) return E_POINTER;
  *out = FALSE;
  const auto record = UserRecord(Key().get(), u"PutoutCfg", SelfUin());
  // No record means nobody is blocked, which is a valid answer; a record without its list is
  // reported as E_FAIL below, with *out still FALSE.
  if (!record) return S_OK;
  ComPtr<IBaseArray> list;
  if (FAILED(record->GetArray(u"arOneList", list.Put())) || !list) return E_FAIL;
  *out = settings_store::ContainsDword(list.get(), uin) ? TRUE : FALSE;
  return S_OK;
}

// When no list is stored the caller gets a new empty array that belongs to no record, so additions
// to it last only if passed to SetPutOutList.
HRESULT CHomedeckSetting::GetPutOutList(IBaseArray** list) {
  if (!list) return E_POINTER;
  ComPtr<IBaseArray> stored;
  if (const auto record = UserRecord(Key().get(), u"PutoutCfg", SelfUin()))
    (void)record->GetArray(u"arOneList", stored.Put());
  return HandOut(stored ? stored : NewArray(), list);
}

HRESULT CHomedeckSetting::SetPutOutList(IBaseArray* list) {
  if (!list) return E_POINTER;
  // The empty lambda sets no fields; its only use is to be non-null, which makes UserRecord create
  // a missing record holding just the number.
  const auto record = UserRecord(Key().get(), u"PutoutCfg", SelfUin(), [](IBaseData*) {});
  if (record) (void)record->SetArray(u"arOneList", list);
  return S_OK;
}

// Members of groups and discussions whose messages the signed-in user does not want. The
// lists passed in are stored themselves.

ComPtr<IBaseData> CHomedeckSetting::ShieldGroup(DWORD group) {
  // A lookup without defaults, so asking about a group never creates a record. The unusual
  // spelling of the names must match SetShieldList, which writes the same fields.
  const auto record = UserRecord(Key().get(), u"GroupSheild", SelfUin());
  ComPtr<IBaseArray> groups;
  if (!record || FAILED(record->GetArray(u"arSheildGroups", groups.Put()))) return {};
  return settings_store::FindByGroup(groups.get(), group);
}

// Creates each missing level in turn: the user's record, its array of groups, then the entry of
// this group. A second call for group 7 finds the entry and replaces only its list.
HRESULT CHomedeckSetting::SetShieldList(DWORD group, IBaseArray* list) {
  if (!list) return E_POINTER;
  const auto record = UserRecord(Key().get(), u"GroupSheild", SelfUin(), [](IBaseData*) {});
  if (!record) return S_OK;
  ComPtr<IBaseArray> groups;
  // CreateArray is tried only after GetArray fails, so the entries of other groups survive.
  if (FAILED(record->GetArray(u"arSheildGroups", groups.Put())) &&
      FAILED(record->CreateArray(u"arSheildGroups", groups.Put())))
    return S_OK;
  if (const auto entry = settings_store::FindByGroup(groups.get(), group)) {
    (void)entry->SetArray(u"arSheildUins", list);
    return S_OK;
  }
  ComPtr<IBaseData> entry;
  if (!BaseData::CreateData(entry.Put())) return S_OK;
  (void)entry->SetDword(u"dwGroupID", group);
  (void)entry->SetArray(u"arSheildUins", list);
  (void)groups->AddData(entry.get());
  return S_OK;
}

// An unknown group gives a new empty array that is not stored, as in GetPutOutList.
HRESULT CHomedeckSetting::GetShieldList(DWORD group, IBaseArray** list) {
  if (!list) return E_POINTER;
  ComPtr<IBaseArray> stored;
  if (const auto entry = ShieldGroup(group)) (void)entry->GetArray(u"arSheildUins", stored.Put());
  return HandOut(stored ? stored : NewArray(), list);
}

// An unknown group or a missing list counts as 0 with S_OK; only a null `count` is an error.
HRESULT CHomedeckSetting::GetShieldCount(DWORD group, int* count) {
  if (!count) return E_POINTER;
  *count = 0;
  ComPtr<IBaseArray> stored;
  UINT n = 0;
  if (const auto entry = ShieldGroup(group);
      entry && SUCCEEDED(entry->GetArray(u"arSheildUins", stored.Put())) && SUCCEEDED(stored->GetCount(&n)))
    *count = int(n);
  return S_OK;
}

// The member comes first and the group second here. An unknown group or missing list gives FALSE
// with S_OK.
HRESULT CHomedeckSetting::IsShielded(DWORD uin, DWORD group, BOOL* shielded) {
  if (!shielded) return E_POINTER;
  *shielded = FALSE;
  ComPtr<IBaseArray> stored;
  if (const auto entry = ShieldGroup(group); entry && SUCCEEDED(entry->GetArray(u"arSheildUins", stored.Put())))
    *shielded = settings_store::ContainsDword(stored.get(), uin) ? TRUE : FALSE;
  return S_OK;
}

}  // namespace homedeck
