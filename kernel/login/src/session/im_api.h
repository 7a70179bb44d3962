// The client's registration with the platform host.
#pragma once

#include "interfaces/app_manager.h"
#include "interfaces/im_api.h"
#include "interfaces/platform_core.h"
#include "port/visibility.h"

// The object registered with the host; GetApiObject hands out the named objects that
// components offer on the extension point of IIMAPIObjectProvider.
struct ZV_INTERFACE IIMAPI : IIMStdApp {
  static constexpr IID iid = "{000DE94E-6F2C-49EE-9F29-946396FD90A4}"_guid;
  virtual HRESULT GetApiObject(BSTR name, IDispatch** object) = 0;

 protected:
  ~IIMAPI() = default;
};

class ZV_TEST_API CIMAPI final : public ComObject<CIMAPI, SingleThreadCount, DispatchStub<IIMAPI>,
                                                  DispatchStub<IIMObject>, DispatchStub<IIMAPIHost>> {
 public:
  CIMAPI();

  HRESULT CheckValid() override { return S_OK; }
  HRESULT GetApiObject(BSTR name, IDispatch** object) override;
  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT RegisterClientApp(BSTR account, DWORD uin) override;
  HRESULT UpdateClientApp(BSTR account, DWORD uin) override;
  HRESULT IsAccountRunning(BSTR account, DWORD uin, BOOL* exists, LONG* count) override;
  HRESULT SetAccessKey(BSTR key) override;
  HRESULT UnregisterClientApp() override;

 private:
  ~CIMAPI() override;
  void Connect();
  IIMStdApp* Self() { return static_cast<IIMAPI*>(this); }

  BStr m_accessKey;
  ComPtr<IIMAppManager> m_host;
  HWND m_window = nullptr;
};
