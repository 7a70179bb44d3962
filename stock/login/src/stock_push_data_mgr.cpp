/*
 * Routes what the two server channels report to the services that want it. The constructor builds
 * one PushSinkAdapter per channel, the two setters hang it on a processor, and pushes and closings
 * then come back through member pointers into the manager's handlers. Services are looked up anew
 * for each message, so none is held between calls.
 */
#include "stock_push_data_mgr.h"

#include <functional>

#include "interfaces/stock.h"
#include "stock_log.h"
#include "stock_services.h"

namespace stock {
namespace {

// Tells the stock centre something the channels heard: 0, or 1 without the centre.
HRESULT TellStockCenter(const ServiceSource& services, const std::function<void(IStockCenter&)>& tell) {
  const ComPtr<IStockCenter> center = FindService<IStockCenter>(services);
  if (!center) return 1;
  // The centre's own result is dropped by the callers' lambdas, so 0 means only that the centre
  // was found and told.
  tell(*center);
  return 0;
}

}  // namespace

// A processor's event sink forwarding to one pair of the manager's handlers; detached, it
// forwards nothing.
template <typename Owner>
class PushSinkAdapter final : public ComObject<PushSinkAdapter<Owner>, SingleThreadCount, ICSProcessorSink> {
 public:
  using PushHandler = HRESULT (Owner::*)(WORD, IBaseData*, IBaseData**, IUnknown**);
  using CloseHandler = HRESULT (Owner::*)(LONG);
  PushSinkAdapter(Owner* owner, PushHandler onPush, CloseHandler onClose)
      : m_owner(owner), m_onPush(onPush), m_onClose(onClose) {}
  void Detach() { m_owner = nullptr; }

  HRESULT OnServerPush(WORD command, IBaseData* push, IBaseData** outData, IUnknown** outObject) override {
    // A processor may still hold the adapter after Detach; its push is then answered with 0 and
    // both out parameters stay untouched.
    return m_owner ? (m_owner->*m_onPush)(command, push, outData, outObject) : 0;
  }
  HRESULT OnConnect(LONG) override { return 0; }
  HRESULT OnClose(LONG error) override { return m_owner ? (m_owner->*m_onClose)(error) : 0; }

 private:
  ~PushSinkAdapter() = default;
  Owner* m_owner;
  PushHandler m_onPush;
  CloseHandler m_onClose;
};

CStockPushDataMgr::CStockPushDataMgr() : CStockPushDataMgr(PlatformService) {}

CStockPushDataMgr::CStockPushDataMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_marketSink(PushSinkAdapter<CStockPushDataMgr>::Make(this, &CStockPushDataMgr::OnMarketPush,
                                                            &CStockPushDataMgr::OnMarketClose)),
      m_rebuildSink(PushSinkAdapter<CStockPushDataMgr>::Make(this, &CStockPushDataMgr::OnRebuildPush,
                                                             &CStockPushDataMgr::OnRebuildClose)) {}

// The adapters keep a raw pointer to this manager and are reference counted, so they can outlive
// it and must be cut off here. Running this after an earlier OnStop is harmless, as it only clears
// pointers that are already null.
CStockPushDataMgr::~CStockPushDataMgr() { (void)OnStop(); }

HRESULT CStockPushDataMgr::SetMarketProcessor(IIMCSProcessorForLogin* processor) {
  // A null processor is ignored and still gives S_OK.
  if (processor) (void)processor->SetEventSink(m_marketSink.get());
  return S_OK;
}

HRESULT CStockPushDataMgr::SetRebuildProcessor(IIMCSProcessorForLogin* processor) {
  if (processor) (void)processor->SetEventSink(m_rebuildSink.get());
  return S_OK;
}

HRESULT CStockPushDataMgr::OnStop() {
  m_marketSink->Detach();
  m_rebuildSink->Detach();
  return S_OK;
}

HRESULT CStockPushDataMgr::OnMarketPush(WORD command, IBaseData* push, IBaseData** outData, IUnknown** outObject) {
  switch (command) {
    case kMarketDataPush: {
      const ComPtr<IStockCenter> center = FindService<IStockCenter>(m_services);
      // Data that comes before the initialisation is done is dropped with 1, as it is without a
      // centre. Past this check the answer is 0, whether or not the market service was found.
      if (!center || !center->IsInitDone()) return 1;
      if (const ComPtr<IStockMarket> market = FindService<IStockMarket>(m_services))
        (void)market->OnMarketDataUpdate(command, push, outData, outObject);
      return 0;
    }
    case MKT_STOCK_DIAGNOSES:
      if (const ComPtr<IStockRadarChart> radar = FindService<IStockRadarChart>(m_services))
        (void)radar->RadarChartDataUpdate(command, push, outData, outObject);
      return 0;
    // Not held back by IsInitDone like the data push above, because this message is what announces
    // the initialisation to the centre.
    case MKT_NOTIFY_INIT:
      StockLog(u"收到MKT_NOTIFY_INIT消息！");
      return TellStockCenter(m_services, [](IStockCenter& center) { (void)center.InternalOnMarketInitNotice(); });
    default:
      return 0;
  }
}

HRESULT CStockPushDataMgr::OnMarketClose(LONG error) {
  return TellStockCenter(m_services, [error](IStockCenter& center) { (void)center.RaiseMarketNetbroken(error); });
}

HRESULT CStockPushDataMgr::OnRebuildPush(WORD command, IBaseData*, IBaseData**, IUnknown**) {
  StockLog(u"居然收到OnRecvPushData_Rebuild(0x%04X)消息，rebuild通道应该没有push消息的！", int(command));
  return 0;
}

HRESULT CStockPushDataMgr::OnRebuildClose(LONG error) {
  return TellStockCenter(m_services, [error](IStockCenter& center) { (void)center.RaiseRebuildNetbroken(error); });
}

}  // namespace stock
