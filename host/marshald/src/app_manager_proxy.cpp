/*
 * Turns each app manager method into a request frame and its reply back into an HRESULT and out
 * values. A method gets a frame with the common header from Request, appends its arguments in wire
 * order, and passes it to Plain, WithLong or WithApp, depending on what the reply carries. These
 * share Call, whose empty result they report as RPC_E_DISCONNECTED. Argument order is part of the
 * protocol, so a change here needs the same change in the host.
 */
#include "app_manager_proxy.h"

namespace marshald {

using wire::Method;
using wire::Writer;

AppManagerProxy::AppManagerProxy(std::unique_ptr<Connection> connection, quint32 objectId)
    : m_connection(std::move(connection)), m_objectId(objectId) {}

AppManagerProxy::~AppManagerProxy() = default;

// Writes the header that Connection::Dispatch expects: kind, call id, object id, method. The call
// id is also returned to the caller, because Connection::Call needs the same number to match the
// reply.
Writer AppManagerProxy::Request(Method method, quint32& callId) {
  callId = m_connection->NextCallId();
  Writer w(wire::Kind::Call);
  w.U32(callId).U32(m_objectId).U8(quint8(method));
  return w;
}

// Nullopt covers a closed connection, a timeout and a connection destroyed during the wait; the
// callers do not tell them apart.
std::optional<Connection::Reply> AppManagerProxy::Call(const Writer& w, quint32 callId) {
  if (!m_connection->IsOpen()) return std::nullopt;
  return m_connection->Call(w, callId, m_connection->CallTimeout());
}

HRESULT AppManagerProxy::Plain(Writer w, quint32 callId) {
  auto reply = Call(w, callId);
  return reply ? reply->hr : RPC_E_DISCONNECTED;
}

HRESULT AppManagerProxy::WithLong(Writer w, quint32 callId, LONG* out) {
  auto reply = Call(w, callId);
  if (!reply) return RPC_E_DISCONNECTED;
  const auto value = reply->outs.I32();
  // The out value is stored whenever the reply holds one, whatever its HRESULT; a reply without a
  // number leaves the caller's variable untouched.
  if (out && value) *out = *value;
  return reply->hr;
}

HRESULT AppManagerProxy::WithApp(Writer w, quint32 callId, IIMStdApp** out) {
  auto reply = Call(w, callId);
  if (!reply) return RPC_E_DISCONNECTED;
  const auto ref = reply->outs.Ref();
  // Detach passes the reference on to the caller, who must release it. Unmarshal counts a received
  // reference, so it runs only when there is somewhere to put the object; a reply without a
  // readable reference gives null.
  if (out) *out = ref ? m_connection->Unmarshal(*ref).Detach() : nullptr;
  return reply->hr;
}

HRESULT AppManagerProxy::ExitPlatform() {
  quint32 id = 0;
  Writer w = Request(Method::ExitPlatform, id);
  return Plain(w, id);
}

HRESULT AppManagerProxy::RegisterApp(REGINFO* pRegInfo, IIMStdApp* pApp) {
  quint32 id = 0;
  Writer w = Request(Method::RegisterApp, id);
  // Marshal enters the object in the export table, which keeps it alive and lets the host call
  // CheckValid on it later. A null record is sent as absent, not as zeros.
  w.RegInfo(wire::RegInfoValue::From(pRegInfo)).Ref(m_connection->Marshal(pApp));
  return Plain(w, id);
}

HRESULT AppManagerProxy::UnregisterApp(IIMStdApp* pApp) {
  quint32 id = 0;
  Writer w = Request(Method::UnregisterApp, id);
  w.Ref(m_connection->Marshal(pApp));
  return Plain(w, id);
}

HRESULT AppManagerProxy::RecordQuery(Method method, BSTR key, REGINFO* info, DWORD option, bool answerWanted,
                                     LONG* out) {
  quint32 id = 0;
  Writer w = Request(method, id);
  // IsExistApp, CreateAppSnapshot and GetAppNumber share this layout and differ only in the method
  // number.
  w.Text(ToQString(key, true)).RegInfo(wire::RegInfoValue::From(info)).U32(option).U8(answerWanted);
  return WithLong(w, id, out);
}

HRESULT AppManagerProxy::IsExistApp(BSTR bsKey, REGINFO* pRegInfo, DWORD dwOption, LONG* pbExist) {
  return RecordQuery(Method::IsExistApp, bsKey, pRegInfo, dwOption, pbExist != nullptr, pbExist);
}

HRESULT AppManagerProxy::CreateAppSnapshot(BSTR bsKey, REGINFO* pAppInfo, DWORD dwOption, DWORD* pdwSnapshot) {
  // The reply carries a signed number, so it goes through a LONG and is converted back: -1 on the
  // wire becomes 0xFFFFFFFF in the DWORD. The caller's variable is written only on success.
  LONG value = 0;
  const HRESULT hr = RecordQuery(Method::CreateAppSnapshot, bsKey, pAppInfo, dwOption, pdwSnapshot != nullptr, &value);
  if (pdwSnapshot && SUCCEEDED(hr)) *pdwSnapshot = DWORD(value);
  return hr;
}

HRESULT AppManagerProxy::EnumAppNext(DWORD dwSnapshot, IIMStdApp** ppNextApp) {
  quint32 id = 0;
  Writer w = Request(Method::EnumAppNext, id);
  // The flag tells the host whether the caller gave a place for the object.
  w.U32(dwSnapshot).U8(ppNextApp != nullptr);
  return WithApp(w, id, ppNextApp);
}

HRESULT AppManagerProxy::EnumApp(BSTR bsKey, IIMStdApp* pCurrApp, IIMStdApp** ppNextApp) {
  quint32 id = 0;
  Writer w = Request(Method::EnumApp, id);
  // If pCurrApp came from the host, Marshal sends it back under the host's own id, so the host
  // finds its original object. A null pointer travels as an empty reference.
  w.Text(ToQString(bsKey, true)).Ref(m_connection->Marshal(pCurrApp)).U8(ppNextApp != nullptr);
  return WithApp(w, id, ppNextApp);
}

HRESULT AppManagerProxy::ModifyApp(BSTR bsKey, IIMStdApp* pApp, REGINFO* pRegInfo, DWORD dwOption) {
  quint32 id = 0;
  Writer w = Request(Method::ModifyApp, id);
  w.Text(ToQString(bsKey, true))
      .Ref(m_connection->Marshal(pApp))
      .RegInfo(wire::RegInfoValue::From(pRegInfo))
      .U32(dwOption);
  return Plain(w, id);
}

HRESULT AppManagerProxy::GetAppNumber(BSTR bsKey, REGINFO* pRegInfo, DWORD dwOption, LONG* plAppNum) {
  return RecordQuery(Method::GetAppNumber, bsKey, pRegInfo, dwOption, plAppNum != nullptr, plAppNum);
}

HRESULT AppManagerProxy::QueryPendingProcess(BSTR bsKey, WORD wAppCat, WORD wAppType, LONG* pbPending) {
  quint32 id = 0;
  Writer w = Request(Method::QueryPendingProcess, id);
  // Category and type are 16-bit on the wire; the host has to read them with the same width or the
  // answer flag after them is misread.
  w.Text(ToQString(bsKey, true)).U16(wAppCat).U16(wAppType).U8(pbPending != nullptr);
  return WithLong(w, id, pbPending);
}

HRESULT AppManagerProxy::CreateAppProcess(BSTR bsKey, WORD wAppCat, WORD wAppType) {
  quint32 id = 0;
  Writer w = Request(Method::CreateAppProcess, id);
  w.Text(ToQString(bsKey, true)).U16(wAppCat).U16(wAppType);
  return Plain(w, id);
}

}  // namespace marshald
