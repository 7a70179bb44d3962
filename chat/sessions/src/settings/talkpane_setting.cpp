/*
 * Reads and writes the chat options in the local registry: plain switches as values of the key,
 * the other settings as records in named arrays, one array per kind, looked up by Uin. A call
 * works directly on the stored record, so there is no separate save step. Some getters also create
 * a missing record, while several setters write only into a record that exists already, so for
 * those a getter has to run first. Two setters tell the registered sinks after their write.
 */
#include "settings/talkpane_setting.h"

#include <algorithm>
#include <span>

#include "common/vec_sink.h"
#include "interfaces/chat_session.h"
#include "interfaces/storage_registry.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/messages/msg_util.h"
#include "shared/base_data.h"
#include "shared/service_source.h"
#include "shared/setting_records.h"
#include "storage/file_view.h"

namespace talkpane {

namespace {

constexpr char16_t kFramePositions[] = u"arFramePosition";
constexpr char16_t kCharFormats[] = u"CharFormat";
constexpr char16_t kSendFileCfgs[] = u"SendFileCfg";
constexpr char16_t kShieldBuddies[] = u"ShieldBuddy";
constexpr char16_t kTempBlackLists[] = u"AllUserTempBlack";
constexpr char16_t kBlackList[] = u"OneBlackList";
constexpr char16_t kRecvFilePath[] = u"strRecvFilePath";
constexpr char16_t kSafeDegree[] = u"dwSafeDegree";

// The key "Talkpane" of the current user's domain "Talkpane_Setting".
ComPtr<IIMRegistryKey> OpenKey(const ServiceSource& services) {
  return SettingRecords::OpenKey(FindService<IIMRegistry>(services).get(), u"Talkpane_Setting", REG_SCOPE_CURRENTUSER,
                                 u"Talkpane");
}

QString ReadString(IBaseData* record, const char16_t* name) {
  // The result of GetStr is dropped, so a caller cannot tell a missing value from an empty one.
  QString text;
  (void)BaseData::GetStr(record, name, text);
  return text;
}

// The new string belongs to the caller, who frees it; a null one is reported as out of memory.
HRESULT HandOut(const QString& text, BSTR* out) {
  *out = ToBstr(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

// The character format stored in a record (size in points, face name cut to 31 characters).
void WriteFormat(IBaseData* record, const CHARFORMAT2W& format, bool withEffects) {
  (void)record->SetDword(u"dwColor", format.crTextColor);
  (void)record->SetDword(u"dwMask", format.dwMask);
  // A record that GetCharFormat makes from the defaults has no "dwEffects" until SetCharFormat
  // writes one.
  if (withEffects) (void)record->SetDword(u"dwEffects", format.dwEffects);
  // The search for the end is bounded by the array, so a name that fills it without a terminator
  // is taken whole.
  const auto faceEnd = std::ranges::find(format.szFaceName, u'\0');
  (void)record->SetStr(u"strFontName", BStr(QString::fromUtf16(format.szFaceName, faceEnd - format.szFaceName)).get());
  (void)record->SetByte(u"cSize", static_cast<BYTE>(format.yHeight / 20));
}

CHARFORMAT2W ReadFormat(IBaseData* record) {
  CHARFORMAT2W format;
  // Clearing every byte gives the fields that no record holds a value of 0 and also terminates the
  // face name copied in below.
  std::ranges::fill(std::as_writable_bytes(std::span(&format, 1)), std::byte{0});
  format.cbSize = sizeof(CHARFORMAT2W);
  (void)record->GetDword(u"dwColor", &format.crTextColor);
  (void)record->GetDword(u"dwMask", &format.dwMask);
  (void)record->GetDword(u"dwEffects", &format.dwEffects);
  // The cut keeps the last of the 32 places of szFaceName free for the terminating zero.
  const QString face = ReadString(record, u"strFontName").left(31);
  std::copy_n(face.utf16(), face.size(), format.szFaceName);
  BYTE size = 0;
  (void)record->GetByte(u"cSize", &size);
  // yHeight is in twips, 20 to the point: a stored size of 9 becomes 180. WriteFormat divides and
  // drops the remainder, so 190 is stored as 9 too and comes back as 180.
  format.yHeight = LONG(size) * 20;
  return format;
}

}  // namespace

// The Uin look-up is kept as a function and runs at each use, so the object is not tied to the
// account of the moment it was made.
CTalkpaneSetting::CTalkpaneSetting() : CTalkpaneSetting([] { return ContactUtil::GetSelfUin(PlatformService); }) {}

CTalkpaneSetting::CTalkpaneSetting(std::function<DWORD()> selfUin, ServiceSource services)
    : m_selfUin(std::move(selfUin)), m_services(std::move(services)) {}

QString CTalkpaneSetting::DefaultRecvFolder() {
  return StorageBase::File::ConvertToPureFile(QString::fromUtf16(PathAlias::UserDataFileRecv));
}

ComPtr<IBaseData> CTalkpaneSetting::FindRecord(IIMRegistryKey* key, const char16_t* array, DWORD uin) {
  return SettingRecords::FindByUin(SettingRecords::OpenArray(key, array).get(), uin);
}

ComPtr<IBaseData> CTalkpaneSetting::AppendRecord(IIMRegistryKey* key, const char16_t* array, DWORD uin) {
  return SettingRecords::AppendUinRecord(SettingRecords::OpenArray(key, array).get(), uin);
}

HRESULT CTalkpaneSetting::GetBool(const char16_t* name, BOOL preset, BOOL* on) {
  if (!on) return E_POINTER;
  *on = preset;
  // The preset is in place before the key is opened, so without a key the caller still gets a
  // usable value together with S_OK.
  if (const auto key = OpenKey(m_services)) (void)key->GetBool(BStr(name).get(), on);
  return S_OK;
}

HRESULT CTalkpaneSetting::SetBool(const char16_t* name, BOOL on) {
  // Any nonzero BOOL is stored as TRUE. The outcome of the write is not reported: the switches set
  // through here answer S_OK either way.
  if (const auto key = OpenKey(m_services)) (void)key->SetBool(BStr(name).get(), on ? TRUE : FALSE);
  return S_OK;
}

HRESULT CTalkpaneSetting::GetSendMsgByEnter(BOOL* on) { return GetBool(u"bSendMsgByEnter", FALSE, on); }

// The sinks hear every write, also of the value that was stored already.
HRESULT CTalkpaneSetting::SetSendMsgByEnter(BOOL on) {
  // Opens the key itself instead of using SetBool, because without a key the sinks are not told.
  const auto key = OpenKey(m_services);
  if (!key) return S_OK;
  (void)key->SetBool(BStr(u"bSendMsgByEnter").get(), on ? TRUE : FALSE);
  // The sinks get `on` as the caller passed it, not the TRUE or FALSE that was stored.
  for (ISendModeEvt* sink : CVecSink<ISendModeEvt>()) (void)sink->OnSendModeEvt(on);
  return S_OK;
}

HRESULT CTalkpaneSetting::GetCloseAfterSend(BOOL* on) { return GetBool(u"bCloseAfterSend", FALSE, on); }
HRESULT CTalkpaneSetting::SetCloseAfterSend(BOOL on) { return SetBool(u"bCloseAfterSend", on); }
HRESULT CTalkpaneSetting::GetAutoShow(BOOL* on) { return GetBool(u"bAutoShow", FALSE, on); }
HRESULT CTalkpaneSetting::SetAutoShow(BOOL on) { return SetBool(u"bAutoShow", on); }
// The preset is TRUE here and for "bFaceCfg"; the other switches start as FALSE.
HRESULT CTalkpaneSetting::GetShowSidebar(BOOL* on) { return GetBool(u"bShowSidebar", TRUE, on); }
HRESULT CTalkpaneSetting::SetShowSidebar(BOOL on) { return SetBool(u"bShowSidebar", on); }
HRESULT CTalkpaneSetting::GetFaceCfg(BOOL* on) { return GetBool(u"bFaceCfg", TRUE, on); }
HRESULT CTalkpaneSetting::SetFaceCfg(BOOL on) { return SetBool(u"bFaceCfg", on); }

HRESULT CTalkpaneSetting::GetFramePosition(DWORD uin, RECT* rect) {
  if (!rect) return E_POINTER;
  *rect = RECT{};
  // The key is let go at the end of this statement; the record lives on through its own reference.
  const auto record = FindRecord(OpenKey(m_services).get(), kFramePositions, uin);
  // A Uin without a stored position is an error, so the caller can tell it from a stored rectangle
  // of zeros.
  if (!record) return E_FAIL;
  INT value = 0;
  // Each side is taken over only when its own read succeeded; a missing one stays 0 instead of
  // repeating the side read before it.
  if (SUCCEEDED(record->GetInt(u"nLeft", &value))) rect->left = value;
  if (SUCCEEDED(record->GetInt(u"nTop", &value))) rect->top = value;
  if (SUCCEEDED(record->GetInt(u"nRight", &value))) rect->right = value;
  if (SUCCEEDED(record->GetInt(u"nBottom", &value))) rect->bottom = value;
  return S_OK;
}

HRESULT CTalkpaneSetting::SetFramePosition(DWORD uin, RECT rect) {
  const auto key = OpenKey(m_services);
  auto record = FindRecord(key.get(), kFramePositions, uin);
  // Only the first position of a Uin adds a record; later ones overwrite it, so moving a window
  // again and again does not make the array grow.
  if (!record) record = AppendRecord(key.get(), kFramePositions, uin);
  if (!record) return S_OK;
  (void)record->SetInt(u"nLeft", rect.left);
  (void)record->SetInt(u"nTop", rect.top);
  (void)record->SetInt(u"nRight", rect.right);
  (void)record->SetInt(u"nBottom", rect.bottom);
  return S_OK;
}

HRESULT CTalkpaneSetting::GetCharFormat(DWORD uin, CHARFORMAT2W* format) {
  if (!format) return E_POINTER;
  const auto key = OpenKey(m_services);
  if (const auto record = FindRecord(key.get(), kCharFormats, uin)) {
    *format = ReadFormat(record.get());
    return S_OK;
  }
  *format = DefaultChatCharFormat();
  // Reading leaves a trace: the defaults become the record of this Uin, and that record is what a
  // later SetCharFormat needs to store anything.
  const auto record = AppendRecord(key.get(), kCharFormats, uin);
  if (!record) return E_FAIL;
  WriteFormat(record.get(), *format, false);
  return S_OK;
}

HRESULT CTalkpaneSetting::SetCharFormat(DWORD uin, const CHARFORMAT2W& format) {
  // Without a record the format is dropped and the answer is still S_OK.
  if (const auto record = FindRecord(OpenKey(m_services).get(), kCharFormats, uin))
    WriteFormat(record.get(), format, true);
  return S_OK;
}

HRESULT CTalkpaneSetting::GetSendFileCfg(DWORD uin, BOOL* save, DWORD* degree, BSTR* folder) {
  if (!save || !degree || !folder) return E_POINTER;
  *degree = 0;
  const auto key = OpenKey(m_services);
  auto record = FindRecord(key.get(), kSendFileCfgs, uin);
  // On first use the record is made with saving on, degree 0 and the default folder, then read
  // back below just like a stored one.
  if (!record) {
    record = AppendRecord(key.get(), kSendFileCfgs, uin);
    if (!record) return E_FAIL;
    (void)record->SetBool(u"bSave", TRUE);
    (void)record->SetDword(kSafeDegree, 0);
    (void)record->SetStr(kRecvFilePath, BStr(DefaultRecvFolder()).get());
  }
  (void)record->GetBool(u"bSave", save);
  (void)record->GetDword(kSafeDegree, degree);
  return HandOut(ReadString(record.get(), kRecvFilePath), folder);
}

HRESULT CTalkpaneSetting::SetSendFileCfg(DWORD uin, BOOL save, DWORD degree, BSTR folder) {
  // Needs a record made earlier by GetSendFileCfg, GetSafeDegree or GetRecvFilePath; without one
  // the values are dropped and the answer is still S_OK.
  if (const auto record = FindRecord(OpenKey(m_services).get(), kSendFileCfgs, uin)) {
    (void)record->SetBool(u"bSave", save);
    (void)record->SetDword(kSafeDegree, degree);
    (void)record->SetStr(kRecvFilePath, folder);
  }
  return S_OK;
}

HRESULT CTalkpaneSetting::SetSafeDegree(DWORD degree) {
  // The calls without a Uin work on the signed-in user's record in the array that GetSendFileCfg
  // and SetSendFileCfg use, so each route sees what the other wrote.
  if (const auto record = FindRecord(OpenKey(m_services).get(), kSendFileCfgs, m_selfUin()))
    (void)record->SetDword(kSafeDegree, degree);
  return S_OK;
}

HRESULT CTalkpaneSetting::GetSafeDegree(DWORD* degree) {
  if (!degree) return E_POINTER;
  *degree = 0;
  const auto key = OpenKey(m_services);
  const DWORD self = m_selfUin();
  if (const auto record = FindRecord(key.get(), kSendFileCfgs, self)) {
    (void)record->GetDword(kSafeDegree, degree);
    return S_OK;
  }
  // The new record holds only the degree; GetRecvFilePath adds the folder when it is first asked
  // for.
  const auto record = AppendRecord(key.get(), kSendFileCfgs, self);
  if (!record) return E_FAIL;
  (void)record->SetDword(kSafeDegree, 0);
  return S_OK;
}

HRESULT CTalkpaneSetting::GetRecvFilePath(BSTR* folder) {
  if (!folder) return E_POINTER;
  *folder = nullptr;
  const auto key = OpenKey(m_services);
  if (!key) return E_FAIL;
  const DWORD self = m_selfUin();
  auto record = FindRecord(key.get(), kSendFileCfgs, self);
  if (!record) record = AppendRecord(key.get(), kSendFileCfgs, self);
  if (!record) return E_FAIL;
  QString path = ReadString(record.get(), kRecvFilePath);
  // An empty path means a record made just above, one made by GetSafeDegree, or a folder stored as
  // empty. The default is written back, so from then on it is a stored value like any other.
  if (path.isEmpty()) {
    path = DefaultRecvFolder();
    (void)record->SetStr(kRecvFilePath, BStr(path).get());
  }
  return HandOut(path, folder);
}

HRESULT CTalkpaneSetting::SetRecvFilePath(BSTR folder) {
  const auto record = FindRecord(OpenKey(m_services).get(), kSendFileCfgs, m_selfUin());
  // Unlike SetSafeDegree, this reports a missing record, so a caller learns that the folder was
  // not stored.
  if (!record) return E_FAIL;
  (void)record->SetStr(kRecvFilePath, folder);
  return S_OK;
}

HRESULT CTalkpaneSetting::GetShieldBuddy(DWORD uin, IBaseArray** entries) {
  if (!entries) return E_POINTER;
  *entries = nullptr;
  const auto record = FindRecord(OpenKey(m_services).get(), kShieldBuddies, uin);
  // A successful read that yields no array counts as a failure too, so S_OK means that the caller
  // holds an array and has to release it.
  if (!record || FAILED(record->GetArray(u"arShieldBuddyInfo", entries)) || !*entries) return E_FAIL;
  return S_OK;
}

// Appends without looking for a record of the Uin: the first one is the one every look-up reads.
HRESULT CTalkpaneSetting::AddShieldBuddy(DWORD uin, IBaseData* entry) {
  const auto record = AppendRecord(OpenKey(m_services).get(), kShieldBuddies, uin);
  if (!record) return E_FAIL;
  // A null entry still adds the record, only without a list in it.
  if (entry) {
    ComPtr<IBaseArray> entries;
    if (SUCCEEDED(record->CreateArray(u"arShieldBuddyInfo", entries.Put())) && entries) (void)entries->AddData(entry);
  }
  return S_OK;
}

HRESULT CTalkpaneSetting::GetTempBlackList(DWORD uin, IBaseArray** list) {
  if (!list) return E_POINTER;
  *list = nullptr;
  const auto key = OpenKey(m_services);
  // A record whose list cannot be read is an error and is not replaced; only a Uin without a
  // record gets a new, empty list.
  if (const auto record = FindRecord(key.get(), kTempBlackLists, uin))
    return SUCCEEDED(record->GetArray(kBlackList, list)) && *list ? S_OK : E_FAIL;
  const auto record = AppendRecord(key.get(), kTempBlackLists, uin);
  if (!record || FAILED(record->CreateArray(kBlackList, list)) || !*list) return E_FAIL;
  return S_OK;
}

HRESULT CTalkpaneSetting::SetTempBlackList(DWORD uin, IBaseArray* list) {
  const auto key = OpenKey(m_services);
  auto record = FindRecord(key.get(), kTempBlackLists, uin);
  if (!record) record = AppendRecord(key.get(), kTempBlackLists, uin);
  if (!record) return E_FAIL;
  (void)record->SetArray(kBlackList, list);
  // Reached only when there is a record to take the list; after the E_FAIL above no sink is told.
  for (IChatSessionEvt* sink : CVecSink<IChatSessionEvt>())
    (void)sink->OnChatSessionEvt(uin, kChatSessionEvtBlackList, nullptr);
  return S_OK;
}

HRESULT CTalkpaneSetting::IsInTempBlackList(DWORD tempId, BOOL* found, LONG* index) {
  if (!found || !index) return E_POINTER;
  *found = FALSE;
  *index = -1;
  ComPtr<IBaseArray> list;
  // Looks only in the signed-in user's list and creates nothing: no record, no list and an
  // unreadable count all mean "not found" with S_OK.
  if (const auto record = FindRecord(OpenKey(m_services).get(), kTempBlackLists, m_selfUin()))
    (void)record->GetArray(kBlackList, list.Put());
  UINT count = 0;
  if (!list || FAILED(list->GetCount(&count))) return S_OK;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> entry;
    DWORD id = 0;
    // An entry that cannot be read is passed over but keeps its place in the count: with such an
    // entry at 0 and the match right after it, *index becomes 1.
    if (SUCCEEDED(list->GetData(i, entry.Put())) && entry && SUCCEEDED(entry->GetDword(u"dwTempID", &id)) &&
        id == tempId) {
      *found = TRUE;
      *index = LONG(i);
      return S_OK;
    }
  }
  return S_OK;
}

}  // namespace talkpane
