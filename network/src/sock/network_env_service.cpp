/*
 * Keeps the connection's proxy settings, WAN address and link record in memory and answers queries
 * from them. Proxy and WAN changes are also pushed to UtilNetWorkHelper, whose LAN check feeds the
 * connection classification.
 */
#include "network_env_service.h"

#include "network/net_helper.h"
#include "port/answer_as.h"

namespace netsock {

namespace {

BYTE ProxyTypeOf(IBaseData* settings) {
  BYTE type = 0;
  // Missing settings or an unreadable key count as type 0, which callers treat as no proxy.
  if (!settings || FAILED(settings->GetByte(u"cProxy_Type", &type))) return 0;
  return type;
}

}  // namespace

HRESULT CNetworkEnv::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IDispatch>()) return AnswerAs(static_cast<IDispatch*>(static_cast<IIMComponent*>(this)), object);
  return CComponentObject::QueryInterface(riid, object);
}

HRESULT CNetworkEnv::SetWanAddress(DWORD ip, WORD port) {
  m_wanIp = ip;
  m_wanPort = port;
  (void)UtilNetWorkHelper::SetWanIP(ip);
  return S_OK;
}

HRESULT CNetworkEnv::SetProxySettings(IBaseData* settings) {
  const bool proxySet = ProxyTypeOf(settings) != 0;
  UtilNetWorkHelper::SetProxyEnabled(proxySet);
  // Type 0 drops the stored object, so a non-null m_proxySettings means a proxy was set.
  m_proxySettings = proxySet ? ComPtr<IBaseData>(settings) : nullptr;
  return S_OK;
}

HRESULT CNetworkEnv::SetLinkInfo(BSTR text, WORD number, LONG kind) {
  BStr copy;
  if (text) {
    // Copying before any member changes keeps the old record whole when allocation fails.
    copy = BStr::Adopt(SysAllocStringLen(text, SysStringLen(text)));
    if (copy.IsNull()) return E_OUTOFMEMORY;
  }
  m_linkText = std::move(copy);
  m_linkNumber = number;
  m_linkKind = kind;
  return S_OK;
}

HRESULT CNetworkEnv::GetLinkInfo(BSTR* text, WORD* number, LONG* kind) {
  if (text) {
    *text = m_linkText.IsNull() ? nullptr : SysAllocStringLen(m_linkText.get(), m_linkText.Length());
    // On this failure number and kind are left unwritten.
    if (!m_linkText.IsNull() && !*text) return E_OUTOFMEMORY;
  }
  if (number) *number = m_linkNumber;
  if (kind) *kind = m_linkKind;
  return S_OK;
}

HRESULT CNetworkEnv::GetLinkType(LONG* kind) {
  if (!kind) return E_POINTER;
  *kind = m_linkKind;
  return S_OK;
}

HRESULT CNetworkEnv::GetNetworkType(BYTE* proxyType, BOOL* natDirect, BOOL* publicDirect) {
  BYTE type = 0;
  BOOL nat = 1;
  const BOOL open = UtilNetWorkHelper::IsLocalInLan() ? 0 : 1;
  // Inside a LAN without a proxy gives type 0, nat 1, open 0; a proxy there turns nat to 0.
  // Outside a LAN nat is 0 and open is 1, with or without a proxy.
  if (m_proxySettings) {
    type = ProxyTypeOf(m_proxySettings.get());
    nat = 0;
  }
  if (open) nat = 0;
  if (proxyType) *proxyType = type;
  if (natDirect) *natDirect = nat;
  if (publicDirect) *publicDirect = open;
  return S_OK;
}

HRESULT CNetworkEnv::GetProxySettings(IBaseData** settings) {
  if (!settings) return E_POINTER;
  *settings = nullptr;
  if (!m_proxySettings) return E_FAIL;
  // QueryInterface adds a reference that the caller must release.
  return m_proxySettings->QueryInterface(uuidof<IBaseData>(), reinterpret_cast<void**>(settings));
}

HRESULT CNetworkEnv::GetWanAddress(DWORD* ip, WORD* port) {
  if (ip) *ip = m_wanIp;
  if (port) *port = m_wanPort;
  return S_OK;
}

}  // namespace netsock
