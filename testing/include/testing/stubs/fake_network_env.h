// NetWork's environment as a test sets it: the proxy kind, whether this machine sits outside
// a LAN, and the Internet address the login server saw; the settings operations answer
// E_NOTIMPL.
#pragma once

#include "interfaces/net_env.h"

namespace testing_stubs {

class FakeNetworkEnv final : public ComObject<FakeNetworkEnv, SingleThreadCount, INetworkEnv> {
 public:
  BYTE proxyType = 0;
  BOOL outsideLan = FALSE;
  DWORD wanIp = 0;

  HRESULT GetNetworkType(BYTE* proxy, BOOL* natDirect, BOOL* publicDirect) override {
    *proxy = proxyType;
    *natDirect = proxyType == 0 && !outsideLan;
    *publicDirect = outsideLan;
    return S_OK;
  }
  HRESULT GetWanAddress(DWORD* ip, WORD* port) override {
    *ip = wanIp;
    *port = 0;
    return S_OK;
  }
  HRESULT SetWanAddress(DWORD, WORD) override { return E_NOTIMPL; }
  HRESULT SetProxySettings(IBaseData*) override { return E_NOTIMPL; }
  HRESULT SetLinkInfo(BSTR, WORD, LONG) override { return E_NOTIMPL; }
  HRESULT GetLinkInfo(BSTR*, WORD*, LONG*) override { return E_NOTIMPL; }
  HRESULT GetLinkType(LONG*) override { return E_NOTIMPL; }
  HRESULT GetProxySettings(IBaseData**) override { return E_NOTIMPL; }

 private:
  ~FakeNetworkEnv() override = default;
};

}  // namespace testing_stubs
