// An IM centre standing in for the signed-in session: the facts the login services read.
#pragma once

#include <QString>

#include "interfaces/im_center.h"
#include "services/service_source.h"
#include "shared/buffer.h"

namespace services_test {

class FakeImCenter final : public ComObject<FakeImCenter, SingleThreadCount, DispatchStub<IIMCenter>> {
 public:
  DWORD uin = 0;
  QString account;
  QByteArray digest;
  WORD status = 0;
  BYTE netType = 1;
  QString balanceAddress = QStringLiteral("127.0.0.1");
  WORD balancePort = 0;

  HRESULT Login(BSTR, const BYTE*, WORD, WORD, BOOL, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT Relogin(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT IsLogining(BOOL*) override { return E_NOTIMPL; }
  HRESULT CancelLogin() override { return E_NOTIMPL; }
  HRESULT Logout(WORD) override { return E_NOTIMPL; }
  HRESULT ChangeStatus(WORD) override { return E_NOTIMPL; }
  HRESULT GetUin(DWORD* out) override {
    *out = uin;
    return S_OK;
  }
  HRESULT GetNetType(BYTE* out) override {
    *out = netType;
    return S_OK;
  }
  HRESULT GetAccount(BSTR* out) override {
    *out = toBSTR(account);
    return S_OK;
  }
  HRESULT GetSessionServerIp(IBaseData**) override { return E_NOTIMPL; }
  HRESULT GetLoginData(IBuffer** out) override {
    CBuffer holder(digest.constData(), DWORD(digest.size()));
    *out = holder.GetBuffer();
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT Reserved1(void*) override { return E_NOTIMPL; }
  HRESULT GetStatus(WORD* out) override {
    *out = status;
    return S_OK;
  }
  HRESULT Reserved2(void*, void*) override { return E_NOTIMPL; }
  HRESULT Reserved3(void*, void*) override { return E_NOTIMPL; }
  HRESULT Reserved4(void*) override { return E_NOTIMPL; }
  HRESULT DumpState(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetTicket(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetBalanceServer(BSTR* address, WORD* port) override {
    if (balancePort == 0) return E_FAIL;
    if (address) *address = toBSTR(balanceAddress);
    if (port) *port = balancePort;
    return S_OK;
  }
  HRESULT GetLoginSuccTimes(LONG* times) override {
    *times = 1;
    return S_OK;
  }
  HRESULT IsOffline() override { return S_FALSE; }

  // The platform core's services with this object in front for IIMCenter.
  ServiceSource source() {
    return [self = ComPtr<FakeImCenter>(this)](REFIID riid, void** service) -> HRESULT {
      if (riid == uuidof<IIMCenter>()) return self->QueryInterface(riid, service);
      return kernel::PlatformService(riid, service);
    };
  }
 private:
  ~FakeImCenter() = default;
};

}  // namespace services_test
