#include "app_manager_proxy.h"

namespace marshald {

using wire::Method;
using wire::Writer;

AppManagerProxy::AppManagerProxy(std::unique_ptr<Connection> connection, quint32 objectId)
    : m_connection(std::move(connection)), m_objectId(objectId) {}

AppManagerProxy::~AppManagerProxy() = default;

Writer AppManagerProxy::request(Method method, quint32& callId) {
  callId = m_connection->nextCallId();
  Writer w(wire::Kind::Call);
  w.u32(callId).u32(m_objectId).u8(quint8(method));
  return w;
}

std::optional<Connection::Reply> AppManagerProxy::invoke(const Writer& w, quint32 callId) {
  if (!m_connection->isOpen()) return std::nullopt;
  return m_connection->call(w, callId, m_connection->callTimeout());
}

HRESULT AppManagerProxy::plain(Writer w, quint32 callId) {
  auto reply = invoke(w, callId);
  return reply ? reply->hr : RPC_E_DISCONNECTED;
}

HRESULT AppManagerProxy::withLong(Writer w, quint32 callId, LONG* out) {
  auto reply = invoke(w, callId);
  if (!reply) return RPC_E_DISCONNECTED;
  const auto value = reply->outs.i32();
  if (out && value) *out = *value;
  return reply->hr;
}

HRESULT AppManagerProxy::withApp(Writer w, quint32 callId, IIMStdApp** out) {
  auto reply = invoke(w, callId);
  if (!reply) return RPC_E_DISCONNECTED;
  const auto ref = reply->outs.ref();
  if (out) *out = ref ? m_connection->unmarshal(*ref).detach() : nullptr;
  return reply->hr;
}

HRESULT AppManagerProxy::ExitPlatform() {
  quint32 id = 0;
  Writer w = request(Method::ExitPlatform, id);
  return plain(w, id);
}

HRESULT AppManagerProxy::RegisterApp(REGINFO* pRegInfo, IIMStdApp* pApp) {
  quint32 id = 0;
  Writer w = request(Method::RegisterApp, id);
  w.regInfo(wire::RegInfoValue::from(pRegInfo)).ref(m_connection->marshal(pApp));
  return plain(w, id);
}

HRESULT AppManagerProxy::UnregisterApp(IIMStdApp* pApp) {
  quint32 id = 0;
  Writer w = request(Method::UnregisterApp, id);
  w.ref(m_connection->marshal(pApp));
  return plain(w, id);
}

HRESULT AppManagerProxy::IsExistApp(BSTR bsKey, REGINFO* pRegInfo, DWORD dwOption, LONG* pbExist) {
  quint32 id = 0;
  Writer w = request(Method::IsExistApp, id);
  w.text(toQString(bsKey, true)).regInfo(wire::RegInfoValue::from(pRegInfo)).u32(dwOption).u8(pbExist != nullptr);
  return withLong(w, id, pbExist);
}

HRESULT AppManagerProxy::CreateAppSnapshot(BSTR bsKey, REGINFO* pAppInfo, DWORD dwOption, DWORD* pdwSnapshot) {
  quint32 id = 0;
  Writer w = request(Method::CreateAppSnapshot, id);
  w.text(toQString(bsKey, true)).regInfo(wire::RegInfoValue::from(pAppInfo)).u32(dwOption).u8(pdwSnapshot != nullptr);
  LONG value = 0;
  const HRESULT hr = withLong(w, id, &value);
  if (pdwSnapshot && SUCCEEDED(hr)) *pdwSnapshot = DWORD(value);
  return hr;
}

HRESULT AppManagerProxy::EnumAppNext(DWORD dwSnapshot, IIMStdApp** ppNextApp) {
  quint32 id = 0;
  Writer w = request(Method::EnumAppNext, id);
  w.u32(dwSnapshot).u8(ppNextApp != nullptr);
  return withApp(w, id, ppNextApp);
}

HRESULT AppManagerProxy::EnumApp(BSTR bsKey, IIMStdApp* pCurrApp, IIMStdApp** ppNextApp) {
  quint32 id = 0;
  Writer w = request(Method::EnumApp, id);
  w.text(toQString(bsKey, true)).ref(m_connection->marshal(pCurrApp)).u8(ppNextApp != nullptr);
  return withApp(w, id, ppNextApp);
}

HRESULT AppManagerProxy::ModifyApp(BSTR bsKey, IIMStdApp* pApp, REGINFO* pRegInfo, DWORD dwOption) {
  quint32 id = 0;
  Writer w = request(Method::ModifyApp, id);
  w.text(toQString(bsKey, true))
      .ref(m_connection->marshal(pApp))
      .regInfo(wire::RegInfoValue::from(pRegInfo))
      .u32(dwOption);
  return plain(w, id);
}

HRESULT AppManagerProxy::GetAppNumber(BSTR bsKey, REGINFO* pRegInfo, DWORD dwOption, LONG* plAppNum) {
  quint32 id = 0;
  Writer w = request(Method::GetAppNumber, id);
  w.text(toQString(bsKey, true)).regInfo(wire::RegInfoValue::from(pRegInfo)).u32(dwOption).u8(plAppNum != nullptr);
  return withLong(w, id, plAppNum);
}

HRESULT AppManagerProxy::QueryPendingProcess(BSTR bsKey, WORD wAppCat, WORD wAppType, LONG* pbPending) {
  quint32 id = 0;
  Writer w = request(Method::QueryPendingProcess, id);
  w.text(toQString(bsKey, true)).u16(wAppCat).u16(wAppType).u8(pbPending != nullptr);
  return withLong(w, id, pbPending);
}

HRESULT AppManagerProxy::CreateAppProcess(BSTR bsKey, WORD wAppCat, WORD wAppType) {
  quint32 id = 0;
  Writer w = request(Method::CreateAppProcess, id);
  w.text(toQString(bsKey, true)).u16(wAppCat).u16(wAppType);
  return plain(w, id);
}

}  // namespace marshald
