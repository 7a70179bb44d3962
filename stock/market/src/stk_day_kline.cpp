#include "stk_day_kline.h"

#include <algorithm>

#include "common/vec_sink.h"
#include "fast_body.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/info_storage.h"
#include "kernel/cs_request.h"
#include "market_packets.h"
#include "shared/base_data.h"
#include "stock_log.h"
#include "stock_request.h"
#include "stock_services.h"

namespace stock {
namespace {

constexpr const char16_t* kDayKLineListKey = u"arrStkNowDayKLineDataList";

bool IsKLineRequest(IBaseData* request, WORD& index) {
  return IsStockCommand(request, STK_DAY_KLINE) && SUCCEEDED(request->GetWord(u"wStockIndex", &index));
}

}  // namespace

CStkDayKLine::CStkDayKLine()
    : m_services(PlatformService),
      m_replySink(CSReplyAdapter<CStkDayKLine>::create(this, &CStkDayKLine::OnReply, &CStkDayKLine::OnTimeOut)) {}

CStkDayKLine::~CStkDayKLine() {
  m_replySink->Detach();
  m_pending.Clear();
  m_codec.DestroyCodec();
}

HRESULT CStkDayKLine::OnStart() {
  m_aspect = OpenUserAspect(m_services, u"StkDayKLine");
  return m_aspect ? S_OK : E_FAIL;
}

HRESULT CStkDayKLine::OnStop() {
  m_replySink->Detach();
  return S_OK;
}

HRESULT CStkDayKLine::SetDayKLineInterest(WORD index, BOOL add) {
  LONG& count = m_interest[index];
  count = add ? count + 1 : std::max<LONG>(0, count - 1);
  return S_OK;
}

HRESULT CStkDayKLine::UpdateNowDayKLineData(WORD index, IUnknown* sink) {
  const ComPtr<IKeyedSinkBase> keyed = KeyedSinkOf(sink);
  if (m_pending.IsPending(index)) {
    // The request under way serves this caller too.
    m_pending.AddSink(index, keyed.get());
    return S_OK;
  }
  StockTrace(u"_UpdateNowDayKLineData(%d)... \r\n", int(index));
  ComPtr<IBaseData> request;
  ComPtr<IProtocolParseBase> desc;
  if (index == 0 || !CreateStockRequest(STK_DAY_KLINE, request.put()) ||
      FAILED(CPacketFieldCoder::Create<CDayKLinePacket>(desc.put())))
    return E_FAIL;
  (void)request->SetWord(u"wStockIndex", index);
  (void)request->SetByte(u"cKLType", 1);
  (void)request->SetDword(u"dwLastDate", 0);
  (void)request->SetWord(u"wKLNumber", kDayCount);
  if (FAILED(SendToStockServer(m_services, StockServer::Rebuild, request.get(), desc.get(), m_replySink.get())))
    return E_FAIL;
  m_pending.AddSink(index, keyed.get());
  return S_OK;
}

HRESULT CStkDayKLine::OnReply(IBaseData* reply, IBaseData* request) {
  if (!request) return E_FAIL;
  WORD index = 0;
  if (!IsKLineRequest(request, index)) return 0;
  Finish(CallbackResult::Success, index, reply);
  return S_OK;
}

HRESULT CStkDayKLine::OnTimeOut(IBaseData* request) {
  WORD index = 0;
  if (!IsKLineRequest(request, index)) return 0;
  Finish(CallbackResult::TimeOut, index, nullptr);
  return S_OK;
}

void CStkDayKLine::Finish(LONG code, WORD index, IBaseData* reply) {
  if (code != CallbackResult::Success) {
    StockLog(u"NowDayKLineUpdate_Finish(CALLBACK_RESULT_FAIL 1) %d \r\n", int(index));
    m_pending.CompleteKey(CallbackResult::Failed, index, nullptr);
    return;
  }
  if (!reply) {
    StockLog(u"NowDayKLineUpdate_Finish(CALLBACK_RESULT_FAIL 2) %d \r\n", int(index));
    m_pending.CompleteKey(CallbackResult::Failed, index, nullptr);
    return;
  }
  DWORD retCode = 0;
  QString message;
  (void)reply->GetDword(u"dwRetCode", &retCode);
  (void)BaseData::GetStr(reply, u"strRetMsg", message);
  if (retCode != 0) {
    StockLog(u"NowDayKLineUpdate_Finish fail3!(%d,%s,nNetRet:%u,index:%d)", int(CallbackResult::Success),
             BaseData::Wide(message), unsigned(retCode), int(index));
    m_pending.CompleteKey(CallbackResult::ServerError, index, FailPrompt(message).get());
    return;
  }
  Store(index, reply);
  m_pending.CompleteKey(CallbackResult::Success, index, nullptr);
  StockTrace(u"NowDayKLineUpdate_Finish(CALLBACK_RESULT_SUCCEED) %d \r\n", int(index));
}

void CStkDayKLine::Store(WORD index, IBaseData* reply) {
  ComPtr<IBaseArray> records;
  if (!BaseData::CreateArray(records.put())) return;
  DWORD date = 0;
  DWORD close = 0;
  INT64 volume = 0;
  INT64 amount = 0;
  DWORD first = 0xFFFFFFFF;
  DWORD last = 0;
  bool firstMessage = true;
  const HRESULT hr = DecodeFastBody(m_codec, MemOf(reply, u"bufKLineData"), kKLineTemplate, [&](const FastRecord& f) {
    // Each day is told as differences: its date to the day before, its prices to a base that
    // is the first day's previous close, then each day's previous close the day before's close.
    date += f.U32(1);
    const DWORD base = firstMessage ? DWORD(f.I32(2)) : close + DWORD(f.I32(2));
    firstMessage = false;
    close = base + DWORD(f.I32(6));
    volume = INT64(uint64_t(volume) + f.U64(7));
    amount = INT64(uint64_t(amount) + f.U64(8));
    ComPtr<IBaseData> record;
    if (FAILED(records->CreateData(record.put())) || !record) return;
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
  UINT count = 0;
  if (hr != S_OK || FAILED(records->GetCount(&count)) || count == 0 || !m_aspect) return;
  ComPtr<IBaseData> stock;
  ComPtr<IBaseArray> list;
  if (FAILED(m_aspect->GetOrCreateData(index, stock.put())) || !stock) return;
  if (FAILED(stock->GetArray(kDayKLineListKey, list.put())) || !list) {
    if (FAILED(stock->CreateArray(kDayKLineListKey, list.put())) || !list) return;
  }
  (void)stock->SetWord(u"c_wNowDayKLineNum", kDayCount);
  (void)list->Clear();
  (void)records->CopyTo(list.get());
  (void)m_aspect->SetModified();
  const auto interest = m_interest.find(index);
  if (interest == m_interest.end() || interest->second <= 0) return;
  for (IStkDayKLineSink* sink : CVecSink<IStkDayKLineSink>())
    (void)sink->OnDayKLineDataUpdate(index, first, last, records.get());
}

HRESULT CStkDayKLine::GetDayKLineData(WORD index, IBaseArray** list) {
  if (!list) return E_POINTER;
  ComPtr<IBaseData> stock;
  ComPtr<IBaseArray> stored;
  if (!m_aspect || FAILED(m_aspect->GetData(index, stock.put())) || !stock ||
      FAILED(stock->GetArray(kDayKLineListKey, stored.put())) || !stored)
    return HRESULT(0x80070490);
  *list = stored.detach();
  return S_OK;
}

}  // namespace stock
