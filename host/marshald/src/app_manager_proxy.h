// The client's IIMAppManager: every operation is one call to the host over the proxy's
// own connection, which closes when the proxy goes away.
#pragma once

#include <memory>

#include "marshald/connection.h"

namespace marshald {

class AppManagerProxy final : public ComObject<AppManagerProxy, SingleThreadCount, DispatchStub<IIMAppManager>> {
 public:
  AppManagerProxy(std::unique_ptr<Connection> connection, quint32 objectId);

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
  ~AppManagerProxy() override;

 private:
  wire::Writer Request(wire::Method method, quint32& callId);
  std::optional<Connection::Reply> Call(const wire::Writer& w, quint32 callId);
  HRESULT Plain(wire::Writer w, quint32 callId);
  HRESULT WithLong(wire::Writer w, quint32 callId, LONG* out);
  HRESULT WithApp(wire::Writer w, quint32 callId, IIMStdApp** out);
  // A call that sends the caller's key, a registration record and options, and answers a number
  // into `out`; `answerWanted` tells the host whether the caller asked for it.
  HRESULT RecordQuery(wire::Method method, BSTR key, REGINFO* info, DWORD option, bool answerWanted, LONG* out);

  std::unique_ptr<Connection> m_connection;
  const quint32 m_objectId;
};

}  // namespace marshald
