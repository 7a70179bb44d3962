// The intraday minute lines of stocks: 240 points per stock kept in the user's info storage,
// patched from the Rebuild server, which is told which minutes the client holds and follows
// its own cookies until the patch is complete. Changed points are announced through
// IStockMinuteEvent for the stocks someone shows interest in. Each stock's update ends for
// that stock's callers only. Main thread only.
#pragma once

#include <map>
#include <set>
#include <vector>

#include <QTimeZone>

#include "fast_codec_holder.h"
#include "interest_counts.h"
#include "interfaces/platform_core.h"
#include "interfaces/stock.h"
#include "kernel/sink_lists.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IIMInfoAspect;
template <typename Owner>
class CSReplyAdapter;

namespace stock {

inline constexpr CLSID CLSID_CStockMinute = "{02392FF8-3CFD-48CB-A552-F041000A1DB8}"_guid;

class ZV_TEST_API CStockMinute
    : public ComObject<CStockMinute, SingleThreadCount, IStockMinute, DispatchStub<IIMObject>> {
 public:
  CStockMinute();
  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }
  // Where local midnight is found (the system's zone unless a test sets another).
  void SetTimeZone(const QTimeZone& zone) { m_zone = zone; }

  // IStockMinute
  HRESULT SubscribeMinute(DWORD index, BOOL subscribe) override;
  // `sink` answers one of the keyed call-back interfaces (or is null); it hears the result
  // with the stock index as key, also when it joins an update already under way.
  HRESULT UpdateMinuteData(DWORD index, IUnknown* sink) override;
  HRESULT GetMinuteDataList(DWORD index, IBaseArray** list) override;
  HRESULT NeedUpdateMinuteData(DWORD index) override;
  HRESULT GetMinuteIndex(DWORD index, LONGLONG time, DWORD* minute) override;
  HRESULT ResetAllMinuteData() override;
  HRESULT ClearMinuteUpdateFlags() override;
  HRESULT UpdateAllSubscribedMinuteData() override;
  HRESULT UpdateMinuteFromMarket(IBaseArray* indexes) override;
  // IIMObject: opens the cache; E_FAIL without the user's info storage.
  HRESULT OnStart() override;
  HRESULT OnStop() override { return S_OK; }

  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);

 protected:
  ~CStockMinute() override;

 private:
  HRESULT SendRequest(DWORD index, const QByteArray& cookie);
  void Finish(DWORD index);
  // The reply's points, or nothing when its body does not decode whole.
  std::vector<ComPtr<IBaseData>> DecodePoints(DWORD index, IBaseData* reply);
  // The stock's stored list, made with 240 empty points when missing; null without a cache.
  ComPtr<IBaseArray> StoredList(DWORD index, bool create);
  void TellListeners(DWORD index, IBaseArray* points);

  ServiceSource m_services;
  QTimeZone m_zone = QTimeZone::systemTimeZone();
  InterestCounts m_interest;
  CKeyedSinkMap m_pending;
  std::map<DWORD, std::vector<ComPtr<IBaseData>>> m_replies;
  std::set<DWORD> m_updated;
  ComPtr<IIMInfoAspect> m_aspect;
  CFastCodecHolder m_codec;
  ComPtr<CSReplyAdapter<CStockMinute>> m_replySink;
};

}  // namespace stock
