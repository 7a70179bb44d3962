// The saved login accounts and the login options, in the all-user registry domains
// "LoginAccountConfig" and "LoginAccountData"; the password digests in the system user's own
// store. Every operation reads the domains afresh and every change writes them back at once.
#pragma once

#include "interfaces/im_center.h"
#include "interfaces/login_account.h"
#include "interfaces/platform_core.h"
#include "port/visibility.h"
#include "services/saved_passwords.h"
#include "services/service_source.h"

struct IIMRegistryKey;

namespace kernel {

class ZV_TEST_API CLoginAccountMgr final
    : public ComObject<CLoginAccountMgr, SingleThreadCount, DispatchStub<ILoginAccountMgr>,
                       DispatchStub<IIMComponent>> {
 public:
  CLoginAccountMgr();

  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT SetConfig(IBaseData* settings) override;
  HRESULT GetConfig(IBaseData** options) override;
  HRESULT SaveConfig() override;
  HRESULT GetAccountList(IBaseArray* list) override;
  HRESULT GetAccount(BSTR account, IBaseData* record) override;
  HRESULT ClearPassword(BSTR account) override;
  HRESULT RemoveAccount(BSTR account) override;
  HRESULT RemoveAllAccounts() override;

  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  // Called by the login sink.
  void OnLoginSucceeded(LONG successCount);

  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }
  void SetPasswordStore(SavedPasswordStore store) { m_passwords = std::move(store); }

 private:
  class LoginSink;
  ~CLoginAccountMgr() override;

  ComPtr<IIMRegistryKey> Domain(const char16_t* name) const;
  ComPtr<IBaseData> Options();
  ComPtr<IBaseArray> Records() const;
  void Flush() const;
  void SaveCurrentAccount(BYTE status);
  // A copy of a stored record with this system user's digest filled in.
  ComPtr<IBaseData> WithPassword(IBaseData* stored, const std::map<QString, SavedPassword>& passwords) const;

  ComPtr<LoginSink> m_loginSink;
  bool m_loggedIn = false;
  ServiceSource m_services = PlatformService;
  SavedPasswordStore m_passwords;
};

}  // namespace kernel
