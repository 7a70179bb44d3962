// CIMAppManager: the host's class, served to every client over the list all of them share.
#pragma once

#include "app_list.h"

namespace spanhost {

// What the objects need of the process that serves them.
class ServerModule {
 public:
  virtual ~ServerModule() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  virtual void ObjectCreated() = 0;
  virtual void ObjectDestroyed() = 0;
  // Ends the serving loop (ExitPlatform).
  virtual void PostQuit() = 0;
  // The program registered for a category and type, started by CreateAppProcess.
  virtual QString AppPath(DWORD number) = 0;
  // Starts a program; its process identifier, or 0 when it did not start.
  virtual DWORD StartProcess(const QString& path) = 0;
};

class CIMAppManager final : public ComObject<CIMAppManager, SingleThreadCount, DispatchStub<IIMAppManager>> {
 public:
  CIMAppManager(AppList& list, ServerModule& module, QString callerKey);

  HRESULT ExitPlatform() override;
  HRESULT RegisterApp(REGINFO* pRegInfo, IIMStdApp* pApp) override;
  HRESULT UnregisterApp(IIMStdApp* pApp) override;
  HRESULT IsExistApp(BSTR bsKey, REGINFO* pRegInfo, DWORD dwOption, LONG* pbExist) override;
  HRESULT CreateAppSnapshot(BSTR bsKey, REGINFO* pAppInfo, DWORD dwOption, DWORD* pdwSnapshot) override;
  HRESULT EnumAppNext(DWORD dwSnapshot, IIMStdApp** ppNextApp) override;
  HRESULT EnumApp(BSTR bsKey, IIMStdApp* pCurrApp, IIMStdApp** ppNextApp) override;
  HRESULT ModifyApp(BSTR bsKey, IIMStdApp* pApp, REGINFO* pRegInfo, DWORD dwOption) override;
  HRESULT GetAppNumber(BSTR bsKey, REGINFO* pRegInfo, DWORD dwOption, LONG* plAppNum) override;
  HRESULT QueryPendingProcess(BSTR bsKey, WORD wAppCat, WORD wAppType, LONG* pbPending) override;
  HRESULT CreateAppProcess(BSTR bsKey, WORD wAppCat, WORD wAppType) override;

 protected:
  ~CIMAppManager() override;

 private:
  bool KeyMatches(BSTR key) const;

  AppList& m_list;
  ServerModule& m_module;
  const QString m_key;
};

}  // namespace spanhost
