// The network environment service: the user's proxy settings, the WAN address the login
// server saw, a stored link record, and the classification of the connection.
#pragma once

#include "interfaces/net_env.h"
#include "port/visibility.h"
#include "proto/component_object.h"
#include "shared/base_data.h"

namespace netsock {

class ZV_TEST_API CNetworkEnv : public CComponentObject<CNetworkEnv, INetworkEnv, ClassInfoStub> {
 public:
  CNetworkEnv() = default;

  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT SetWanAddress(DWORD ip, WORD port) override;
  HRESULT SetProxySettings(IBaseData* settings) override;
  HRESULT SetLinkInfo(BSTR text, WORD number, LONG kind) override;
  HRESULT GetLinkInfo(BSTR* text, WORD* number, LONG* kind) override;
  HRESULT GetLinkType(LONG* kind) override;
  HRESULT GetNetworkType(BYTE* proxyType, BOOL* natDirect, BOOL* publicDirect) override;
  HRESULT GetProxySettings(IBaseData** settings) override;
  HRESULT GetWanAddress(DWORD* ip, WORD* port) override;

 protected:
  ~CNetworkEnv() override = default;

 private:
  ComPtr<IBaseData> m_proxySettings;
  DWORD m_wanIp = 0;
  WORD m_wanPort = 0;
  BStr m_linkText;
  WORD m_linkNumber = 0;
  LONG m_linkKind = 2;
};

}  // namespace netsock
