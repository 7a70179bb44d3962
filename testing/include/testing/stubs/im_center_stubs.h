// A base for test stand-ins of Kernel's IM centre: every operation answers E_NOTIMPL, so a
// stand-in overrides only the operations its test watches and still fills the whole table
// that real callers reach.
#pragma once

#include "interfaces/im_center.h"

namespace testing_stubs {

class IMCenterStub : public DispatchStub<IIMCenter> {
 public:
  HRESULT Login(BSTR, const BYTE*, WORD, WORD, BOOL, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT Relogin(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT IsLogining(BOOL*) override { return E_NOTIMPL; }
  HRESULT CancelLogin() override { return E_NOTIMPL; }
  HRESULT Logout(WORD) override { return E_NOTIMPL; }
  HRESULT ChangeStatus(WORD) override { return E_NOTIMPL; }
  HRESULT GetUin(DWORD*) override { return E_NOTIMPL; }
  HRESULT GetNetType(BYTE*) override { return E_NOTIMPL; }
  HRESULT GetAccount(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetSessionServerIp(IBaseData**) override { return E_NOTIMPL; }
  HRESULT GetLoginData(IBuffer**) override { return E_NOTIMPL; }
  HRESULT Reserved1(void*) override { return E_NOTIMPL; }
  HRESULT GetStatus(WORD*) override { return E_NOTIMPL; }
  HRESULT Reserved2(void*, void*) override { return E_NOTIMPL; }
  HRESULT Reserved3(void*, void*) override { return E_NOTIMPL; }
  HRESULT Reserved4(void*) override { return E_NOTIMPL; }
  HRESULT DumpState(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetTicket(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetBalanceServer(BSTR*, WORD*) override { return E_NOTIMPL; }
  HRESULT GetLoginSuccTimes(LONG*) override { return E_NOTIMPL; }
  HRESULT IsOffline() override { return E_NOTIMPL; }
};

}  // namespace testing_stubs
