/*
 * Keeps the accounts that have signed in on this machine and the options that decide what is
 * remembered about them. A successful login arrives through the sink, and the first one, like a
 * later option change, rewrites the current account's record. The read methods merge a shared
 * record with this system user's digest into a copy, so the shared one stays free of it. Objects
 * from Options and Records belong to the domain as it was opened, and Flush closes both domains to
 * write them: make changes before Flush and fetch fresh objects after it.
 */
#include "services/login_account.h"

#include "interfaces/storage_registry.h"
#include "port/answer_as.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/md5.h"
#include "shared/text_log.h"

using namespace Qt::StringLiterals;

namespace kernel {

namespace {

constexpr char16_t kConfigDomain[] = u"LoginAccountConfig";
constexpr char16_t kDataDomain[] = u"LoginAccountData";

BOOL BoolOf(IBaseData* data, LPCWSTR name, BOOL fallback) {
  BOOL value = fallback;
  // Returns the fallback itself, so the answer does not depend on what a failed GetBool left in
  // the variable.
  if (!data || FAILED(data->GetBool(name, &value))) return fallback;
  return value;
}

QString AccountOf(IBaseData* record) {
  QString account;
  (void)BaseData::GetStr(record, u"bsAccount", account);
  return account;
}

// Index of the account's record; -1 when there is none. A null text counts as empty.
int FindRecord(IBaseArray* list, const QString& account) {
  UINT count = 0;
  // A null list gives -1, which lets callers pass the result of Records unchecked. Among
  // duplicates the first match wins.
  if (!list || FAILED(list->GetCount(&count))) return -1;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> record;
    if (SUCCEEDED(list->GetData(i, record.Put())) && record && AccountOf(record.get()) == account) return int(i);
  }
  return -1;
}

void SetEmptyMem(IBaseData* record, LPCWSTR name) {
  CBuffer empty;
  record->SetMem(name, empty.GetBuffer());
}

}  // namespace

// The login events the manager listens to; only a successful login matters.
class CLoginAccountMgr::LoginSink final : public ComObject<LoginSink, SingleThreadCount, IIMLoginEventSink> {
 public:
  explicit LoginSink(CLoginAccountMgr* owner) : m_owner(owner) {}
  // The sink is counted separately and can outlive the manager; after this call a late event finds
  // a null owner and is dropped.
  void Detach() { m_owner = nullptr; }
  HRESULT OnLoginStart() override { return 0; }
  HRESULT OnLoginEnd() override { return 0; }
  HRESULT OnLoginSucc(LONG, LONG successCount) override {
    if (m_owner) m_owner->OnLoginSucceeded(successCount);
    return S_OK;
  }

 private:
  CLoginAccountMgr* m_owner;
  ~LoginSink() = default;
};

CLoginAccountMgr::CLoginAccountMgr() : m_loginSink(LoginSink::Make(this)) {}

// This is the sink's own Detach, which clears its back pointer, not the ComPtr method of the same
// name.
CLoginAccountMgr::~CLoginAccountMgr() { m_loginSink->Detach(); }

HRESULT CLoginAccountMgr::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

HRESULT CLoginAccountMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return E_INVALIDARG;
  *provider = nullptr;
  // The login sink is the one extension offered. The temporary ComPtr below takes a reference and
  // hands it to the caller, while m_loginSink keeps its own.
  if (pointId != uuidof<IIMLoginEventSink>()) return E_NOINTERFACE;
  *provider = static_cast<IIMLoginEventSink*>(ComPtr<LoginSink>(m_loginSink).Detach());
  return S_OK;
}

ComPtr<IIMRegistryKey> CLoginAccountMgr::Domain(const char16_t* name) const {
  ComPtr<IIMRegistryKey> key;
  const auto registry = FindService<IIMRegistry>(m_services);
  // Reload: another process of the machine may have changed the list since.
  if (!registry ||
      FAILED(registry->RegisterDomainEx(BStr(name).get(), REG_FILE_TYPE_DB, REG_SCOPE_ALLUSER, 1, key.Put())))
    return {};
  return key;
}

ComPtr<IBaseData> CLoginAccountMgr::Options() {
  const auto key = Domain(kConfigDomain);
  if (!key) return {};
  ComPtr<IBaseData> options;
  if (SUCCEEDED(key->OpenKeyData(BStr(u"FieldCfg").get(), options.Put())) && options) return options;
  // On first use the options do not exist yet, so defaults are created: the name is kept, the
  // password and automatic login are off.
  if (FAILED(key->CreateKeyData(BStr(u"FieldCfg").get(), options.Put())) || !options) return {};
  options->SetBool(u"boolSaveAccountName", 1);
  options->SetBool(u"boolSaveAccountPassW", 0);
  options->SetBool(u"boolAutoLogin", 0);
  Flush();
  // Writing forgot the domain: the caller gets the object of the domain as read again.
  const auto written = Domain(kConfigDomain);
  ComPtr<IBaseData> reread;
  if (!written || FAILED(written->OpenKeyData(BStr(u"FieldCfg").get(), reread.Put()))) return {};
  return reread;
}

// Unlike Options, this creates a missing list without flushing; writing is left to the caller that
// changes it.
ComPtr<IBaseArray> CLoginAccountMgr::Records() const {
  const auto key = Domain(kDataDomain);
  if (!key) return {};
  ComPtr<IBaseArray> list;
  if (SUCCEEDED(key->OpenArrayData(BStr(u"FieldDatas").get(), list.Put())) && list) return list;
  if (FAILED(key->CreateArrayData(BStr(u"FieldDatas").get(), list.Put()))) return {};
  return list;
}

// Closing a domain is what writes it. Both are closed because saving an account can alter options
// and records together.
void CLoginAccountMgr::Flush() const {
  const auto registry = FindService<IIMRegistry>(m_services);
  if (!registry) return;
  TextLog::Write(TextLog::kNormal, u"LALog", u"begin flush account info"_s);
  (void)registry->CloseDomain(BStr(kConfigDomain).get());
  (void)registry->CloseDomain(BStr(kDataDomain).get());
  TextLog::Write(TextLog::kNormal, u"LALog", u"finish flush account info"_s);
}

// The flag is set at every success, but the record is saved only when the count is 1. The value
// 255 stands for a status not given and makes SaveCurrentAccount ask the center.
void CLoginAccountMgr::OnLoginSucceeded(LONG successCount) {
  m_loggedIn = true;
  if (successCount == 1) SaveCurrentAccount(255);
}

void CLoginAccountMgr::SaveCurrentAccount(BYTE status) {
  const auto center = FindService<IIMCenter>(m_services);
  if (!center) {
    TextLog::Assert(u"IIMCenter FAIL"_s);
    return;
  }
  DWORD uin = 0;
  BStr accountText;
  ComPtr<IBuffer> digestBuffer;
  (void)center->GetUin(&uin);
  (void)center->GetAccount(accountText.Put());
  (void)center->GetLoginData(digestBuffer.Put());
  CBuffer digest;
  digest = digestBuffer.get();
  // If the center cannot tell the status either, 255 itself is stored. The cast keeps the low byte
  // of the answer.
  if (status == 255) {
    WORD current = 0;
    if (SUCCEEDED(center->GetStatus(&current))) status = BYTE(current);
  }
  const QString account = accountText.ToQString();

  const auto config = Options();
  if (!config) return;
  const BOOL saveName = BoolOf(config.get(), u"boolSaveAccountName", 1);
  BOOL savePassword = BoolOf(config.get(), u"boolSaveAccountPassW", 0);
  const BOOL autoLogin = BoolOf(config.get(), u"boolAutoLogin", 0);
  // Automatic login needs a stored digest, so it switches password saving on, in the stored option
  // as well as for this save.
  if (autoLogin && !savePassword) {
    savePassword = 1;
    config->SetBool(u"boolSaveAccountPassW", 1);
  }
  // When names are not to be kept, the account's record and password entry both go. RemoveAccount
  // flushes, which also writes the option changed just above.
  if (!saveName) {
    (void)RemoveAccount(accountText.get());
    return;
  }
  const auto list = Records();
  if (!list) return;
  UINT count = 0;
  (void)list->GetCount(&count);
  ComPtr<IBaseData> own, autoRecord;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> record;
    if (FAILED(list->GetData(i, record.Put())) || !record) continue;
    // If this account signs in automatically, the flag is cleared on every record and set again
    // only on its own. Otherwise another account's flag is left alone and that record ends up in
    // autoRecord.
    if (autoLogin) record->SetBool(u"boolAutoLogin", 0);
    if (AccountOf(record.get()) == account) {
      record->SetBool(u"boolAutoLogin", autoLogin);
      own = record;
    }
    if (BoolOf(record.get(), u"boolAutoLogin", 0)) autoRecord = record;
  }
  // A record that still carries the flag turns the options on. If A is flagged and B logs in with
  // automatic login off, B gets 0, autoRecord is A, and the option boolAutoLogin ends as 1.
  if (autoRecord) {
    config->SetBool(u"boolSaveAccountName", 1);
    config->SetBool(u"boolSaveAccountPassW", 1);
    config->SetBool(u"boolAutoLogin", 1);
  }
  // An existing record is updated in place, so fields not set here survive; a new one is made only
  // when the account has none.
  if (!own && !BaseData::CreateData(own.Put())) return;
  own->SetBool(u"boolAutoLogin", autoLogin);
  own->SetStr(u"bsAccount", BaseData::Wide(account));
  own->SetByte(u"cState", status);
  own->SetDword(u"dwUin", uin);
  own->SetBool(u"boolSaveAccountPassW", savePassword);
  // The shared list never holds the digest nor its check value: those go to this system
  // user's own store.
  SetEmptyMem(own.get(), u"bufAccountPassW");
  SetEmptyMem(own.get(), u"bufVerifyFlag");
  BYTE verify[Md5Digest::kSize];
  Md5Digest::Digest(digest.GetData(), digest.GetSize(), verify);
  // The store is written as a whole, so the other entries are loaded first and carried along. The
  // check value, an MD5 of the digest, is kept even when the digest itself is left empty.
  auto passwords = m_passwords.Load();
  passwords[account] = {savePassword ? digest.ToByteArray() : QByteArray(),
                        QByteArray(reinterpret_cast<const char*>(verify), sizeof(verify))};
  if (!m_passwords.Save(passwords)) TextLog::Write(TextLog::kNormal, u"LALog", u"saving the password store failed"_s);

  // The account's record goes last, then the auto-login record after it.
  const int at = FindRecord(list.get(), account);
  ComPtr<IBaseData> keep = own;
  // With records A, B, C, where A signs in automatically and B has just logged in without that
  // option, B moves to the end, giving A, C, B, and then A follows, giving C, B, A. The ComPtrs
  // keep both records alive between removal and adding.
  if (at >= 0) (void)list->RemoveAt(UINT(at));
  (void)list->AddData(keep.get());
  // When both are the same object, the step above has already put it last.
  if (autoRecord && autoRecord.get() != own.get()) {
    const int autoAt = FindRecord(list.get(), AccountOf(autoRecord.get()));
    if (autoAt >= 0) {
      (void)list->RemoveAt(UINT(autoAt));
      (void)list->AddData(autoRecord.get());
    }
  }
  Flush();
}

HRESULT CLoginAccountMgr::SetConfig(IBaseData* settings) {
  const auto config = Options();
  if (!config) return E_FAIL;
  bool any = false;
  for (const LPCWSTR name : {u"boolSaveAccountName", u"boolSaveAccountPassW", u"boolAutoLogin"}) {
    BOOL value = 0;
    // An option missing from the settings keeps its stored value. Null settings change nothing,
    // and the method then returns before settings is used again.
    if (settings && SUCCEEDED(settings->GetBool(name, &value))) {
      config->SetBool(name, value);
      any = true;
    }
  }
  if (!any) return S_OK;
  Flush();
  // The options are flushed first because SaveCurrentAccount opens the domain again and reads them
  // from there. Before any login there is no current account to update.
  if (m_loggedIn) {
    BYTE status = 255;
    if (FAILED(settings->GetByte(u"cState", &status))) status = 255;
    SaveCurrentAccount(status);
  }
  return S_OK;
}

HRESULT CLoginAccountMgr::GetConfig(IBaseData** out) {
  // The caller must pass in a null pointer. S_OK with the pointer still null means that the
  // options could not be opened.
  if (!out || *out) return E_FAIL;
  if (const auto config = Options()) *out = ComPtr<IBaseData>(config).Detach();
  return S_OK;
}

HRESULT CLoginAccountMgr::SaveConfig() {
  // Writes the options a caller has edited in the object from GetConfig; the records domain is
  // left as it is.
  if (const auto registry = FindService<IIMRegistry>(m_services))
    (void)registry->CloseDomain(BStr(kConfigDomain).get());
  return S_OK;
}

ComPtr<IBaseData> CLoginAccountMgr::WithPassword(IBaseData* stored,
                                                 const std::map<QString, SavedPassword>& passwords) const {
  // Works on a copy so that the digest never enters the shared list's own object. The stored
  // record must not be null.
  ComPtr<IBaseData> copy;
  if (!BaseData::CreateData(copy.Put())) return {};
  stored->CopyTo(copy.get());
  const auto it = passwords.find(AccountOf(stored));
  const bool haveDigest = it != passwords.end() && !it->second.digest.isEmpty();
  if (BoolOf(stored, u"boolSaveAccountPassW", 0) && haveDigest) {
    CBuffer digest(it->second.digest.constData(), DWORD(it->second.digest.size()));
    copy->SetMem(u"bufAccountPassW", digest.GetBuffer());
  } else if (BoolOf(stored, u"boolSaveAccountPassW", 0)) {
    // Saved by another system user: this one has no password to offer nor to sign in with.
    copy->SetBool(u"boolSaveAccountPassW", 0);
    copy->SetBool(u"boolAutoLogin", 0);
  }
  // The check value is handed over whether or not the password is saved; it depends only on this
  // user having an entry for the account.
  if (it != passwords.end()) {
    CBuffer verify(it->second.verifyFlag.constData(), DWORD(it->second.verifyFlag.size()));
    copy->SetMem(u"bufVerifyFlag", verify.GetBuffer());
  }
  return copy;
}

HRESULT CLoginAccountMgr::GetAccountList(IBaseArray* list) {
  if (!list) return E_INVALIDARG;
  (void)list->Clear();
  const auto stored = Records();
  if (!stored) return S_OK;
  // Loaded once for the whole list, since each Load reads and parses the file.
  const auto passwords = m_passwords.Load();
  UINT count = 0;
  (void)stored->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> record;
    if (FAILED(stored->GetData(i, record.Put())) || !record) continue;
    if (const auto copy = WithPassword(record.get(), passwords)) (void)list->AddData(copy.get());
  }
  return S_OK;
}

HRESULT CLoginAccountMgr::GetAccount(BSTR account, IBaseData* record) {
  const auto stored = Records();
  const int at = FindRecord(stored.get(), ToQString(account));
  if (!record || at < 0) return E_FAIL;
  ComPtr<IBaseData> found;
  if (FAILED(stored->GetData(UINT(at), found.Put())) || !found) return E_FAIL;
  if (const auto copy = WithPassword(found.get(), m_passwords.Load())) copy->CopyTo(record);
  return S_OK;
}

HRESULT CLoginAccountMgr::ClearPassword(BSTR account) {
  const QString text = ToQString(account);
  const auto stored = Records();
  const int at = FindRecord(stored.get(), text);
  if (at < 0) return E_FAIL;
  ComPtr<IBaseData> record;
  if (SUCCEEDED(stored->GetData(UINT(at), record.Put())) && record) SetEmptyMem(record.get(), u"bufAccountPassW");
  auto passwords = m_passwords.Load();
  if (const auto it = passwords.find(text); it != passwords.end()) {
    // Only the digest goes. The check value and the record's boolSaveAccountPassW stay, and
    // WithPassword then reports that flag as 0 because it finds no digest.
    it->second.digest.clear();
    (void)m_passwords.Save(passwords);
  }
  Flush();
  return S_OK;
}

HRESULT CLoginAccountMgr::RemoveAccount(BSTR account) {
  const QString text = ToQString(account);
  const auto stored = Records();
  if (stored) {
    // An unknown account is not an error. The password entry is looked up separately, so one left
    // without a record is removed too.
    if (const int at = FindRecord(stored.get(), text); at >= 0) (void)stored->RemoveAt(UINT(at));
    auto passwords = m_passwords.Load();
    if (passwords.erase(text) != 0) (void)m_passwords.Save(passwords);
    Flush();
  }
  TextLog::Write(TextLog::kNormal, u"LALog", u"清降本地账户：%1。~"_s.arg(text));
  return S_OK;
}

HRESULT CLoginAccountMgr::RemoveAllAccounts() {
  // The list is shared by the machine's users, while the store replaced by an empty map is this
  // system user's own.
  if (const auto stored = Records()) {
    (void)stored->Clear();
    (void)m_passwords.Save({});
    Flush();
  }
  TextLog::Write(TextLog::kNormal, u"LALog", u"清降所有本地账户。~"_s);
  return S_OK;
}

}  // namespace kernel
