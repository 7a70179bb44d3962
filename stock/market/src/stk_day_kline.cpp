/*
 * Fetches a stock's daily prices, turns the differences in the reply into absolute figures and
 * replaces the stored list with them. CStockIndexQuery does the sending and holds the waiting
 * callers; it comes back into Finish through the handler given at construction. Each path through
 * Finish ends in one Complete, so no caller is left waiting, and Store runs before the successful
 * one so that a caller reading the list from its call-back finds the new days.
 */
#include "stk_day_kline.h"

#include <algorithm>

#include "common/vec_sink.h"
#include "fast_body.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/info_storage.h"
#include "market_packets.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "stock_log.h"
#include "stock_request.h"
#include "stored_lists.h"

namespace stock {
namespace {

constexpr const char16_t* kDayKLineListKey = u"arrStkNowDayKLineDataList";

}  // namespace

CStkDayKLine::CStkDayKLine()
    : m_query(STK_DAY_KLINE, u"StkDayKLine", kDayKLineListKey,
              [this](LONG code, WORD index, IBaseData* reply) { Finish(code, index, reply); }) {}

CStkDayKLine::~CStkDayKLine() { m_codec.DestroyCodec(); }

HRESULT CStkDayKLine::OnStart() { return m_query.Start(); }

HRESULT CStkDayKLine::OnStop() {
  m_query.Stop();
  return S_OK;
}

// The count only decides whether Store announces a stock; its days are fetched and stored without
// any interest too.
HRESULT CStkDayKLine::SetDayKLineInterest(WORD index, BOOL add) {
  (void)m_interest.Count(index, add);
  return S_OK;
}

HRESULT CStkDayKLine::UpdateNowDayKLineData(WORD index, IUnknown* sink) {
  // The request under way serves this caller too.
  if (m_query.Join(index, sink)) return S_OK;
  StockTrace(u"_UpdateNowDayKLineData(%d)... \r\n", int(index));
  const ComPtr<IBaseData> request = m_query.NewRequest(index);
  // Index 0 ends here, since NewRequest makes no request for it.
  if (!request) return E_FAIL;
  (void)request->SetByte(u"cKLType", 1);
  (void)request->SetDword(u"dwLastDate", 0);
  (void)request->SetWord(u"wKLNumber", kDayCount);
  return m_query.Send<CDayKLinePacket>(index, request.get(), sink);
}

void CStkDayKLine::Finish(LONG code, WORD index, IBaseData* reply) {
  // A time-out is passed on to the callers as Failed, just like an answer without a reply.
  if (code != CallbackResult::Success) {
    StockLog(u"NowDayKLineUpdate_Finish(CALLBACK_RESULT_FAIL 1) %d \r\n", int(index));
    m_query.Complete(CallbackResult::Failed, index, nullptr);
    return;
  }
  if (!reply) {
    StockLog(u"NowDayKLineUpdate_Finish(CALLBACK_RESULT_FAIL 2) %d \r\n", int(index));
    m_query.Complete(CallbackResult::Failed, index, nullptr);
    return;
  }
  QString message;
  if (const DWORD retCode = RetCodeOf(reply, 0, message); retCode != 0) {
    StockLog(u"NowDayKLineUpdate_Finish fail3!(%d,%s,nNetRet:%u,index:%d)", int(CallbackResult::Success),
             BaseData::Wide(message), unsigned(retCode), int(index));
    m_query.Complete(CallbackResult::ServerError, index, FailPrompt(message).get());
    return;
  }
  Store(index, reply);
  m_query.Complete(CallbackResult::Success, index, nullptr);
  StockTrace(u"NowDayKLineUpdate_Finish(CALLBACK_RESULT_SUCCEED) %d \r\n", int(index));
}

void CStkDayKLine::Store(WORD index, IBaseData* reply) {
  ComPtr<IBaseArray> records;
  // The days are gathered in an array of their own, so the stored list is not touched until the
  // whole body has decoded.
  if (!BaseData::CreateArray(records.Put())) return;
  DWORD date = 0;
  DWORD close = 0;
  INT64 volume = 0;
  INT64 amount = 0;
  // The two start at opposite ends so that the first day sets both. They are not used when no day
  // was kept, because the empty array returns early.
  DWORD first = 0xFFFFFFFF;
  DWORD last = 0;
  bool firstMessage = true;
  const HRESULT hr = DecodeFastBody(m_codec, MemOf(reply, u"bufKLineData"), kKLineTemplate, [&](const FastRecord& f) {
    // Each day is told as differences: its date to the day before, its prices to a base that
    // is the first day's previous close, then each day's previous close the day before's close.
    date += f.U32(1);
    // If the first day has 1000 in field 2 and 20 in field 6, its base is 1000 and its close 1020;
    // a second day with -5 and 10 gets base 1015 and close 1025. The casts let a negative
    // difference wrap, which makes the unsigned sum come out right.
    const DWORD base = firstMessage ? DWORD(f.I32(2)) : close + DWORD(f.I32(2));
    firstMessage = false;
    close = base + DWORD(f.I32(6));
    // Volume and amount are running sums as well. Adding them unsigned lets a fall arrive as a
    // wrapped value without signed overflow: 300 followed by 2^64 - 100 gives 200.
    volume = INT64(uint64_t(volume) + f.U64(7));
    amount = INT64(uint64_t(amount) + f.U64(8));
    ComPtr<IBaseData> record;
    // The running values have moved on by now, so a day whose record cannot be made is lost
    // without spoiling the days after it.
    if (FAILED(records->CreateData(record.Put())) || !record) return;
    (void)record->SetDword(u"dwTxDate", date);
    (void)record->SetDword(u"dwPreClosePx", base);
    (void)record->SetDword(u"dwOpenPx", base + DWORD(f.I32(3)));
    (void)record->SetDword(u"dwHighPx", base + DWORD(f.I32(4)));
    (void)record->SetDword(u"dwLowPx", base + DWORD(f.I32(5)));
    (void)record->SetDword(u"dwClosePx", close);
    (void)record->SetInt64(u"n64TotalVolume", volume);
    (void)record->SetInt64(u"n64TotalAmount", amount);
    first = std::min(first, date);
    last = std::max(last, date);
  });
  // A body that does not decode whole keeps the list held before.
  if (hr != S_OK || BaseData::CountOf(records.get()) == 0) return;
  ComPtr<IBaseData> stock;
  const ComPtr<IBaseArray> list = ListToFill(m_query.Aspect(), index, kDayKLineListKey, stock.Put());
  if (!list) return;
  (void)stock->SetWord(u"c_wNowDayKLineNum", kDayCount);
  (void)list->Clear();
  (void)records->CopyTo(list.get());
  (void)m_query.Aspect()->SetModified();
  if (!m_interest.IsWanted(index)) return;
  // The sinks get the freshly decoded array, not the stored list, with the lowest and the highest
  // date found in it.
  for (IStkDayKLineSink* sink : CVecSink<IStkDayKLineSink>())
    (void)sink->OnDayKLineDataUpdate(index, first, last, records.get());
}

HRESULT CStkDayKLine::GetDayKLineData(WORD index, IBaseArray** list) { return m_query.GetList(index, list); }

}  // namespace stock
