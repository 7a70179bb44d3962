// The pre-login of the stock side: asks Kernel's server list manager for the Market (type 2)
// and Rebuild (type 3) server lists and hands every waiting caller one result object holding
// "arrServerInfo_Market" and "arrServerInfo_Rebuild" for the lists that came (-2 always).
#pragma once

#include "interfaces/platform_core.h"
#include "kernel/sink_lists.h"
#include "port/visibility.h"
#include "shared/owner_sinks.h"
#include "shared/service_source.h"

namespace stock {

struct ZV_INTERFACE IStockPreLogin : IDispatch {
  static constexpr IID iid = "{32238F51-6A64-40CB-B997-E07181D3975E}"_guid;
  // Joins the running request or starts one; the sink later hears -2 with the result.
  virtual HRESULT RequestPreLoginData(ISinkHelper* sink) = 0;

 protected:
  ~IStockPreLogin() = default;
};

inline constexpr CLSID CLSID_CStockPreLogin = "{36B604A8-4FA1-47C2-8236-27549C08EF9C}"_guid;

class ZV_TEST_API CStockPreLogin
    : public ComObject<CStockPreLogin, SingleThreadCount, DispatchStub<IStockPreLogin>, IdleIMObject> {
 public:
  static constexpr BYTE kMarketList = 2;
  static constexpr BYTE kRebuildList = 3;

  CStockPreLogin();

  HRESULT RequestPreLoginData(ISinkHelper* sink) override;

  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }

 protected:
  ~CStockPreLogin() override;

 private:
  struct Answer {
    LONG result = -3;
    bool arrived = false;
    ComPtr<IBaseData> data;
  };

  HRESULT OnSvrListResult(LONG result, DWORD type, IBaseData* data);
  void FinishPreLogin();

  CCallbackSinkList m_sinks;
  Answer m_market;
  Answer m_rebuild;
  ComPtr<OwnerKeyedSink<CStockPreLogin>> m_listSink;
  ServiceSource m_services;
};

}  // namespace stock
