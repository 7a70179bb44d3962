// Stand-ins for what the login windows reach outside themselves: the IM centre, the saved
// accounts, and the services object that records texts, boxes and manager calls.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "interfaces/callback_sinks.h"
#include "interfaces/im_center.h"
#include "interfaces/login_account.h"
#include "login/login_services.h"
#include "port/ui/dialog.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "testing/stubs/fake_im_center.h"

namespace login_test {

using namespace Qt::StringLiterals;

using testing_stubs::FakeImCenter;

// One saved account record, as Kernel's login-account service keeps it.
struct Saved {
  QString account;
  QByteArray digest;  // empty: none stored
  BYTE state = 1;
  bool savePassword = false;
  bool autoLogin = false;
};

class FakeAccountMgr final : public ComObject<FakeAccountMgr, SingleThreadCount, DispatchStub<ILoginAccountMgr>> {
 public:
  HRESULT SetConfig(IBaseData* settings) override {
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
    if (!BaseData::CreateData(data.put())) return E_OUTOFMEMORY;
    data->SetBool(u"boolSaveAccountPassW", optionSave);
    data->SetBool(u"boolAutoLogin", optionAuto);
    *options = data.detach();
    return S_OK;
  }
  HRESULT SaveConfig() override { return S_OK; }
  HRESULT GetAccountList(IBaseArray* list) override {
    (void)list->Clear();
    for (const Saved& saved : accounts) {
      ComPtr<IBaseData> record;
      if (FAILED(list->CreateData(record.put()))) return E_FAIL;
      record->SetStr(u"bsAccount", BaseData::Wide(saved.account));
      record->SetDword(u"dwUin", 10000);
      record->SetByte(u"cState", saved.state);
      record->SetBool(u"boolSaveAccountPassW", saved.savePassword);
      record->SetBool(u"boolAutoLogin", saved.autoLogin);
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
    removals.push_back(toQString(account, true));
    if (FAILED(removeAnswer)) return removeAnswer;
    std::erase_if(accounts, [&](const Saved& saved) { return saved.account == removals.back(); });
    return S_OK;
  }
  HRESULT RemoveAllAccounts() override { return E_NOTIMPL; }

  std::vector<Saved> accounts;  // the newest last
  bool hasOptions = true;
  bool optionSave = false;
  bool optionAuto = false;
  struct Options {
    bool savePassword;
    bool autoLogin;
    bool operator==(const Options&) const = default;
  };
  std::vector<Options> stored;
  HRESULT setConfigAnswer = S_OK;
  std::vector<QString> removals;
  HRESULT removeAnswer = S_OK;
 private:
  ~FakeAccountMgr() = default;
};

// Texts are their keys in brackets, except those a test sets.
class FakeServices final : public homedeck::login::LoginServices {
 public:
  ComPtr<IIMCenter> imCenter() override { return centre ? ComPtr<IIMCenter>(centre.get()) : realCentre; }
  ComPtr<ILoginAccountMgr> accountMgr() override { return ComPtr<ILoginAccountMgr>(accounts.get()); }
  void setStatusLine(const QString& text) override { statusLines.push_back(text); }
  void hideProgressPanel() override { ++progressHidden; }
  void selectLoginAccount(const QString& account) override { selected.push_back(account); }
  QString text(const QString& key) override {
    const auto it = texts.find(key);
    return it != texts.end() ? it->second : u'[' + key + u']';
  }
  void notice(CWnd*, const QString& text) override { notices.push_back(text); }
  void openAddress(const QString& address) override { addresses.push_back(address); }
  void openPasswordChange(const QString& account) override { passwordChanges.push_back(account); }
  INT_PTR runModal(CDialog& dialog) override { return modal ? modal(dialog) : dialog.DoModal(); }
  QStringList arguments() override { return args; }
  QByteArray readSignatureLine() override {
    ++signatureReads;
    return signatureLine;
  }
  void quitProgram(int code) override { quits.push_back(code); }

  ComPtr<FakeImCenter> centre = FakeImCenter::create();
  ComPtr<IIMCenter> realCentre;  // used when `centre` is null
  ComPtr<FakeAccountMgr> accounts = FakeAccountMgr::create();
  std::map<QString, QString> texts;
  std::function<INT_PTR(CDialog&)> modal;
  QStringList args{u"zv"_s};
  QByteArray signatureLine;
  int signatureReads = 0;

  std::vector<QString> statusLines;
  int progressHidden = 0;
  std::vector<QString> selected;
  std::vector<QString> notices;
  std::vector<QString> addresses;
  std::vector<QString> passwordChanges;
  std::vector<int> quits;
};

inline QByteArray Md5Of(const char* hex) { return QByteArray::fromHex(hex); }

}  // namespace login_test
