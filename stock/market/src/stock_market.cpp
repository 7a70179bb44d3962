/*
 * Holds the latest figures of the subscribed stocks and tells the market sinks when they change.
 * SubscribeStock only counts; CommitSubscription takes the resulting additions and removals,
 * adjusts m_records and sends them to the server. The answer to a subscription brings previous
 * closes, which go to the reference service, and float shares, which go into the records, while
 * pushes through OnMarketDataUpdate overwrite the prices. GetMarketData and GetMarketTime read the
 * records and do not ask the server.
 */
#include "stock_market.h"

#include "common/vec_sink.h"
#include "fast_body.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/stock_reference.h"
#include "kernel/cs_request.h"
#include "market_packets.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "stock_log.h"
#include "stock_request.h"
#include "stock_services.h"

namespace stock {
namespace {

constexpr SubscriptionKind kMarketSubscription{MKT_SUBSCRIBE_STOCK, u"InternalActiveMarketToServer", false};

}  // namespace

// An index larger than kLargestWireIndex cannot be subscribed, and server data that names one
// is skipped, so the records stay bounded by what can be subscribed.

CStockMarket::CStockMarket()
    : m_services(PlatformService),
      m_replySink(CSReplyAdapter<CStockMarket>::Make(this, &CStockMarket::OnReply, &CStockMarket::OnTimeOut)) {}

CStockMarket::~CStockMarket() {
  // Answers are cut off first, so none can arrive while the sinks, the codec and the records go
  // away.
  m_replySink->Detach();
  m_sinks.Clear();
  m_codec.DestroyCodec();
}

HRESULT CStockMarket::SubscribeStock(DWORD index, BOOL subscribe) {
  m_book.Count(index, subscribe);
  return S_OK;
}

HRESULT CStockMarket::CommitSubscription() {
  const SubscriptionBook::Changes changes = m_book.TakeChanges();
  // The records change before the server is asked, so a newly added stock can be read at once,
  // with default figures until data comes in, and a removed one is gone whether or not the send
  // succeeds.
  for (DWORD index : changes.added) m_records[index] = Record{};
  for (DWORD index : changes.removed) m_records.erase(index);
  // No caller waits for these requests, so neither a sink nor a key is handed over.
  return SendChanges(changes, [this](BYTE op, const std::vector<DWORD>& indexes) {
    return InternalActiveMarketToServer(op, indexes, nullptr, nullptr);
  });
}

HRESULT CStockMarket::InternalActiveMarketToServer(BYTE op, const std::vector<DWORD>& indexes, IUnknown* sink,
                                                   DWORD* outKey) {
  return SendSubscription<CSubscribeStockPacket>(m_services, kMarketSubscription, m_replySink.get(), op, indexes,
                                                 {m_sinks, m_lastKey, sink, outKey});
}

HRESULT CStockMarket::InternalResetAllActiveMarketToServer(IUnknown* sink, DWORD* key) {
  return ResendActive(m_book, u"InternalResetAllActiveMarketToServer", [&](BYTE op, const std::vector<DWORD>& indexes) {
    return InternalActiveMarketToServer(op, indexes, sink, key);
  });
}

HRESULT CStockMarket::OnReply(IBaseData* reply, IBaseData* request) {
  if (!IsStockCommand(request, MKT_SUBSCRIBE_STOCK)) return 0;
  const DWORD key = AnswerKeyOf(request);
  QString text;
  const DWORD code = RetCodeOf(reply, DWORD(-1), text);
  if (code != 0) {
    // The waiting callers are answered before anything else is done about the failure.
    m_sinks.CompleteKey(CallbackResult::ServerError, key, FailPrompt(text).get());
    // Points into the buffer of `text`, so `text` must stay alive and unchanged until the logging
    // below is done.
    const auto* message = reinterpret_cast<const char16_t*>(text.utf16());
    // A version mismatch also starts the update of the reference data. The subscription itself is
    // not sent again from here.
    if (code == kVersionMismatch) {
      if (const ComPtr<IStockCenter> center = FindService<IStockCenter>(m_services))
        (void)center->StartAutoUpdateReference();
      StockLog(u"MKT_SUBSCRIBE_STOCK返回版本不匹配(%d,%s)!已自动开启AutoUpdateReference逻辑!\r\n", int(code), message);
    } else {
      StockLog(u"MKT_SUBSCRIBE_STOCK返回失败 : (%d,%s)！\r\n", int(code), message);
    }
    return S_OK;
  }
  (void)DecodePreClosePrices(MemOf(reply, u"bufPreClosePxData"));
  // The previous closes have been passed on by now. The result of decoding them is not looked at,
  // so the callers hear Success for any answer with return code 0.
  m_sinks.CompleteKey(CallbackResult::Success, key, nullptr);
  StockLog(u"MKT_SUBSCRIBE_STOCK成功！\r\n");
  return S_OK;
}

HRESULT CStockMarket::OnTimeOut(IBaseData* request) {
  EndTimedOutAnswer(m_sinks, request, MKT_SUBSCRIBE_STOCK);
  return S_OK;
}

HRESULT CStockMarket::DecodePreClosePrices(const QByteArray& body) {
  const ComPtr<IStockReference> reference = FindService<IStockReference>(m_services);
  // Without the reference service nothing is decoded, so the float shares are not taken over
  // either.
  if (!reference) return E_FAIL;
  return DecodeFastBody(m_codec, body, kPreClosePxTemplate, [&](const FastRecord& fields) {
    if (fields.U32(1) > kLargestWireIndex) return;
    // Starts the stock's record over: prices from earlier pushes are dropped and only the float
    // share is set. A stock without a record gets one here.
    Record& record = m_records[fields.U32(1)] = Record{};
    record.floatShare = INT64(fields.U64(3));
    (void)reference->SetPreClosePx(fields.U32(1), fields.U32(2));
  });
}

HRESULT CStockMarket::OnMarketDataUpdate(WORD, IBaseData* push, IBaseData**, IUnknown**) {
  const QByteArray body = MemOf(push, u"bufBodyBuf");
  // Nothing follows the two leading bytes: no message to read.
  if (body.size() <= kPushPrefix) return S_FALSE;
  std::vector<DWORD> updated;
  const HRESULT hr = DecodeFastBody(m_codec, body.mid(kPushPrefix), kMarketDataUpdate, [&](const FastRecord& fields) {
    if (fields.U32(1) > kLargestWireIndex) return;
    // Only the fields assigned below change, so the float share from the subscription answer
    // survives each push. A stock without a record gets one.
    Record& record = m_records[fields.U32(1)];
    record.lastPx = fields.U32(2);
    record.upDecline = fields.I32(3);
    record.upDownValue = fields.I32(4);
    record.turnoverRate = fields.U32(5);
    record.highPx = fields.U32(6);
    record.lowPx = fields.U32(7);
    // There is one entry per message, so a stock that occurs twice in a push is listed twice.
    updated.push_back(fields.U32(1));
  });
  // The records written before a decoding error stay written, so their stocks are announced even
  // when `hr` reports a failure.
  if (!updated.empty()) FireUpdated(updated);
  return hr;
}

HRESULT CStockMarket::GetMarketData(DWORD index, IBaseData** data) {
  const auto it = m_records.find(index);
  if (!data) return E_POINTER;
  // A stock without a record is told apart by this code, and `data` is left as it was.
  if (it == m_records.end()) return HRESULT(0x80070490);
  if (!BaseData::CreateData(data)) return E_OUTOFMEMORY;
  const Record& r = it->second;
  // The caller receives a new object filled from the record as it stands, so later pushes do not
  // alter it.
  IBaseData* out = *data;
  (void)out->SetDword(u"dwStkTxtime", r.stkTxtime);
  (void)out->SetDword(u"dwOpenPx", r.openPx);
  (void)out->SetDword(u"dwHighPx", r.highPx);
  (void)out->SetDword(u"dwLowPx", r.lowPx);
  (void)out->SetDword(u"dwLastPx", r.lastPx);
  (void)out->SetDword(u"dwAveragePx", r.averagePx);
  (void)out->SetInt64(u"n64TotalVolume", r.totalVolume);
  (void)out->SetInt64(u"n64TotalAmount", r.totalAmount);
  (void)out->SetInt(u"nUpDecline", r.upDecline);
  (void)out->SetInt(u"nPanCha", r.panCha);
  (void)out->SetInt(u"nVolumeRatio", r.volumeRatio);
  (void)out->SetInt64(u"u64FloatShare", r.floatShare);
  (void)out->SetInt(u"nUpDownValue", r.upDownValue);
  (void)out->SetDword(u"dwTurnoverRate", r.turnoverRate);
  return S_OK;
}

// `zero` is written only on S_OK, so the result has to be checked before it is read.
HRESULT CStockMarket::IsLastPxZero(IBaseData* data, BOOL* zero) {
  DWORD last = 0;
  if (!zero) return E_POINTER;
  if (!data || FAILED(data->GetDword(u"dwLastPx", &last))) {
    StockLog(u"pMarketData数据出问题了--dwLastPx取不到！！");
    return E_FAIL;
  }
  *zero = last == 0;
  return S_OK;
}

// The time is taken from the record of one fixed stock, type 0x1100 with code 1A0001, and fails
// unless that stock has a record. On such a failure `time` holds 0xFFFFFFFF.
HRESULT CStockMarket::GetMarketTime(DWORD* time) {
  if (!time) return E_POINTER;
  *time = 0xFFFFFFFF;
  const ComPtr<IStockReference> reference = FindService<IStockReference>(m_services);
  ComPtr<IBaseData> key;
  DWORD index = 0;
  if (!reference || !BaseData::CreateData(key.Put())) return E_FAIL;
  (void)key->SetDword(u"dwMarketType", 0x1100);
  (void)key->SetStr(u"strStockCode", u"1A0001");
  if (FAILED(reference->GetStockIndex(key.get(), &index))) return E_FAIL;
  const auto it = m_records.find(index);
  if (it == m_records.end()) return E_FAIL;
  *time = it->second.stkTxtime;
  return S_OK;
}

// The figures go back to their defaults but the entries stay, so GetMarketData still answers for
// these stocks. Float shares are cleared too and return only with a subscription answer.
HRESULT CStockMarket::ResetAllMarketData() {
  std::vector<DWORD> indexes;
  for (auto& [index, record] : m_records) {
    record = Record{};
    indexes.push_back(index);
  }
  if (!indexes.empty()) FireUpdated(indexes);
  return S_OK;
}

void CStockMarket::FireUpdated(const std::vector<DWORD>& indexes) {
  ComPtr<IBaseArray> array;
  // When no array can be made the sinks hear nothing, though the records already hold the new
  // figures. Otherwise one array is shared by all sinks.
  if (!BaseData::CreateArray(array.Put())) return;
  for (DWORD index : indexes) (void)array->AddDword(index);
  for (IStockMarketEvent* sink : CVecSink<IStockMarketEvent>()) (void)sink->OnMarketDataUpdated(array.get());
}

}  // namespace stock
