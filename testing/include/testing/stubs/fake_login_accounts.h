// Kernel's saved login accounts as tests watch them: the accounts (newest last) and the stored
// options are set by the test; option writes and removals are recorded and answer what the
// test sets.
#pragma once

#include <algorithm>
#include <vector>

#include <QByteArray>
#include <QString>

#include "interfaces/login_account.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

namespace testing_stubs {

// Keeps saved accounts in memory and serves them through the account manager interface.
// GetAccountList builds new records from `accounts` on each call, so a successful RemoveAccount
// shows up in the next listing. Options don't work that way: SetConfig only appends to `stored`,
// while GetConfig answers from `hasOptions`, `optionSave` and `optionAuto`, so a write is not read
// back unless the test changes those fields.
class FakeLoginAccounts final : public ComObject<FakeLoginAccounts, SingleThreadCount, DispatchStub<ILoginAccountMgr>> {
 public:
  // One saved account record, as the service keeps it.
  struct Saved {
    QString account;
    QByteArray digest;  // empty: none stored
    BYTE state = 1;
    bool savePassword = false;
    bool autoLogin = false;
  };
  struct Options {
    bool savePassword;
    bool autoLogin;
    bool operator==(const Options&) const = default;
  };

  std::vector<Saved> accounts;  // the newest last
  bool hasOptions = true;       // false: GetConfig fails
  bool optionSave = false;
  bool optionAuto = false;
  std::vector<Options> stored;  // every SetConfig
  HRESULT setConfigAnswer = S_OK;
  std::vector<QString> removals;
  HRESULT removeAnswer = S_OK;

  HRESULT SetConfig(IBaseData* settings) override {
    // The results of both reads are ignored, so these zeros are what gets recorded when a read
    // leaves its output untouched.
    BOOL save = 0;
    BOOL autoLogin = 0;
    (void)settings->GetBool(u"boolSaveAccountPassW", &save);
    (void)settings->GetBool(u"boolAutoLogin", &autoLogin);
    stored.push_back({bool(save), bool(autoLogin)});
    return setConfigAnswer;
  }
  HRESULT GetConfig(IBaseData** options) override {
    if (!hasOptions) return E_FAIL;
    ComPtr<IBaseData> data;
    if (!BaseData::CreateData(data.Put())) return E_OUTOFMEMORY;
    data->SetBool(u"boolSaveAccountPassW", optionSave);
    data->SetBool(u"boolAutoLogin", optionAuto);
    *options = data.Detach();
    return S_OK;
  }
  HRESULT SaveConfig() override { return S_OK; }
  HRESULT GetAccountList(IBaseArray* list) override {
    (void)list->Clear();
    for (const Saved& saved : accounts) {
      ComPtr<IBaseData> record;
      // The record is never added separately; the list's own CreateData has to place it there. A
      // failure midway leaves the earlier records in the list.
      if (FAILED(list->CreateData(record.Put()))) return E_FAIL;
      record->SetStr(u"bsAccount", BaseData::Wide(saved.account));
      // Every record carries the same number, so only "bsAccount" tells accounts apart.
      record->SetDword(u"dwUin", 10000);
      record->SetByte(u"cState", saved.state);
      record->SetBool(u"boolSaveAccountPassW", saved.savePassword);
      record->SetBool(u"boolAutoLogin", saved.autoLogin);
      // Without a digest the field is left out entirely rather than stored as an empty buffer.
      if (!saved.digest.isEmpty()) {
        CBuffer digest(saved.digest.constData(), DWORD(saved.digest.size()));
        record->SetMem(u"bufAccountPassW", digest.GetBuffer());
      }
    }
    return S_OK;
  }
  HRESULT GetAccount(BSTR, IBaseData*) override { return E_NOTIMPL; }
  HRESULT ClearPassword(BSTR) override { return E_NOTIMPL; }
  HRESULT RemoveAccount(BSTR account) override {
    // Recorded before the answer is chosen, so refused removals are listed too.
    removals.push_back(ToQString(account, true));
    if (FAILED(removeAnswer)) return removeAnswer;
    std::erase_if(accounts, [&](const Saved& saved) { return saved.account == removals.back(); });
    return S_OK;
  }
  HRESULT RemoveAllAccounts() override { return E_NOTIMPL; }

 private:
  ~FakeLoginAccounts() = default;
};

}  // namespace testing_stubs
