/*
 * Gathers two server lists into one result. The first caller starts both requests and later ones
 * only join the sink list, whose busy state marks a running round. Answers land in
 * OnSvrListResult, and the second one to arrive triggers FinishPreLogin, which completes the
 * waiting sinks together.
 */
#include "stock_pre_login.h"

#include <utility>

#include "interfaces/server_list.h"
#include "shared/base_data.h"
#include "shared/module_log.h"
#include "stock_services.h"

namespace stock {

CStockPreLogin::CStockPreLogin()
    : m_listSink(OwnerKeyedSink<CStockPreLogin>::Make(this, &CStockPreLogin::OnSvrListResult)),
      m_services(PlatformService) {}

CStockPreLogin::~CStockPreLogin() { m_listSink->Detach(); }

HRESULT CStockPreLogin::RequestPreLoginData(ISinkHelper* sink) {
  if (m_sinks.IsBusy()) {
    m_sinks.Add(sink);
    return S_OK;
  }
  // The sink must be in the list before the requests go out: an answer delivered during the call
  // would otherwise find nobody waiting and be refused with E_FAIL.
  m_sinks.Add(sink);
  m_market = {};
  m_rebuild = {};
  const ComPtr<IMiscSvrListMgr> lists = FindService<IMiscSvrListMgr>(m_services);
  if (!lists || FAILED(lists->RequestMiscSvrList(kMarketList, m_listSink.get())) ||
      FAILED(lists->RequestMiscSvrList(kRebuildList, m_listSink.get()))) {
    // The caller falls back to its address caches.
    ModuleLog::Write(u"-", 0, u"--", 2, u"StockLog",
                     u"警告:RequestPreLoginData-Step0_GetSvrList失败(取不到可以用打包中配置的，这里也算成功)!");
    FinishPreLogin();
  }
  return S_OK;
}

HRESULT CStockPreLogin::OnSvrListResult(LONG result, DWORD type, IBaseData* data) {
  if (!m_sinks.IsBusy()) return E_FAIL;
  Answer* answer = type == kMarketList ? &m_market : type == kRebuildList ? &m_rebuild : nullptr;
  if (!answer) return S_OK;
  answer->result = result;
  answer->data = data;
  answer->arrived = true;
  if (m_market.arrived && m_rebuild.arrived) FinishPreLogin();
  return S_OK;
}

void CStockPreLogin::FinishPreLogin() {
  ComPtr<IBaseData> result;
  if (BaseData::CreateData(result.Put())) {
    // A list is copied only when its result is -2 and it brought data. With Market at -2 and
    // Rebuild at -3, the result holds just arrServerInfo_Market.
    if (m_rebuild.result == -2 && m_rebuild.data)
      BaseData::CopyValue(m_rebuild.data.get(), result.get(), u"arrServerInfo", u"arrServerInfo_Rebuild");
    if (m_market.result == -2 && m_market.data)
      BaseData::CopyValue(m_market.data.get(), result.get(), u"arrServerInfo", u"arrServerInfo_Market");
  }
  m_market.data = nullptr;
  m_rebuild.data = nullptr;
  m_sinks.Complete(-2, result.get());
}

}  // namespace stock
