/*
 * Asks the Rebuild server for the figures of those stocks whose stored record does not bear the
 * current trade date, and keeps what comes back. UpdateNowAssetInfoData sends the request and
 * files the caller's sink under a key; OnReply reads that key back from the request when the
 * answer arrives. StoreReply then rewrites the list of each stock in the reply, stamps it with the
 * trade date, ends the waiting callers and last announces the changed stocks. OnStart has to run
 * first: without the aspect no stock counts as current and nothing from a reply is kept.
 */
#include "stk_asset_info.h"

#include <vector>

#include "common/vec_sink.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/info_storage.h"
#include "interfaces/stock_reference.h"
#include "kernel/cs_request.h"
#include "market_packets.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "stock_log.h"
#include "stock_request.h"
#include "stock_services.h"
#include "stored_lists.h"

namespace stock {
namespace {

constexpr const char16_t* kAssetListKey = u"arrStkAssetInfoList";
constexpr const char16_t* kTradeDateKey = u"dwUpdatedTradeDate";
// Marks a slot without a date. StoreReply starts from this value and skips a slot that still has
// it or was sent with it, whereas a date of 0 would be stored as an entry.
constexpr DWORD kNoDate = 0xFFFFFFFF;

// The reply's entry suffixes, in the order they are kept.
struct Suffix {
  const char16_t* date;
  const char16_t* asset;
  const char16_t* profit;
};
// StoreReply appends in this order, so a list runs from slot 5 to slot 1; when slots 4 and 2 carry
// no date it holds 5, 3, 1 without gaps.
constexpr Suffix kSuffixes[] = {{u"dwTxDate5", u"i64NetAsset5", u"i64NetProfit5"},
                                {u"dwTxDate4", u"i64NetAsset4", u"i64NetProfit4"},
                                {u"dwTxDate3", u"i64NetAsset3", u"i64NetProfit3"},
                                {u"dwTxDate2", u"i64NetAsset2", u"i64NetProfit2"},
                                {u"dwTxDate1", u"i64NetAsset1", u"i64NetProfit1"}};

// An element that cannot be read as a WORD is left out instead of becoming 0, so the result may be
// shorter than the array.
std::vector<WORD> WordsOf(IBaseArray* array) {
  std::vector<WORD> words;
  const UINT count = BaseData::CountOf(array);
  for (UINT i = 0; i < count; ++i) {
    WORD value = 0;
    if (SUCCEEDED(array->GetWord(i, &value))) words.push_back(value);
  }
  return words;
}

}  // namespace

CStkAssetInfo::CStkAssetInfo()
    : m_services(PlatformService),
      m_replySink(CSReplyAdapter<CStkAssetInfo>::Make(this, &CStkAssetInfo::OnReply, &CStkAssetInfo::OnTimeOut)) {}

CStkAssetInfo::~CStkAssetInfo() {
  // The reply sink was made with a plain pointer to this object, so it is cut off before the
  // members it would reach are gone.
  m_replySink->Detach();
  m_sinks.Clear();
}

HRESULT CStkAssetInfo::OnStart() {
  m_aspect = OpenUserAspect(m_services, u"StkAssetInfo");
  if (!m_aspect) return E_FAIL;
  // Every start fetches afresh.
  (void)m_aspect->RemoveAll();
  (void)m_aspect->SetModified();
  return S_OK;
}

// Gives 0 when the reference service is missing or has no date; that 0 is then compared and
// stamped like any other date.
DWORD CStkAssetInfo::TradeDate() const {
  DWORD date = 0;
  const ComPtr<IStockReference> reference = FindService<IStockReference>(m_services);
  if (!reference || FAILED(reference->GetTradeDate(&date))) return 0;
  return date;
}

// When it returns S_OK without sending, `sink` is not filed and `key` is not written, so S_OK
// alone does not promise a call-back.
HRESULT CStkAssetInfo::UpdateNowAssetInfoData(IBaseArray* indexes, IUnknown* sink, DWORD* key) {
  StockTrace(u"UpdateNowAssetInfoData... \r\n");
  if (!indexes) return E_FAIL;
  const DWORD tradeDate = TradeDate();
  ComPtr<IBaseData> request;
  ComPtr<IBaseArray> asked;
  if (!CreateStockRequest(STK_ASSET_INFO, request.Put()) ||
      FAILED(request->CreateArray(u"arrwStockIndexList", asked.Put())) || !asked)
    return E_FAIL;
  bool any = false;
  for (WORD index : WordsOf(indexes)) {
    ComPtr<IBaseData> record;
    DWORD fetched = 0;
    // The record has to exist, carry a date and match exactly. With a trade date of 500, a stock
    // stamped 499 is asked for again and one stamped 500 is left out.
    const bool current = m_aspect && SUCCEEDED(m_aspect->GetData(index, record.Put())) && record &&
                         SUCCEEDED(record->GetDword(kTradeDateKey, &fetched)) && fetched == tradeDate;
    if (current) continue;
    (void)asked->AddWord(index);
    any = true;
  }
  if (!any) return S_OK;
  StockTrace(u"_ForceUpdateNowAssetInfoData... \r\n");
  ComPtr<IProtocolParseBase> desc;
  // The description refuses more stocks than its one-byte count carries.
  if (FAILED(CPacketFieldCoder::Create<CAssetInfoPacket>(desc.Put())) ||
      FAILED(SendToStockServer(m_services, StockServer::Rebuild, request.get(), desc.get(), m_replySink.get())))
    return E_FAIL;
  // The caller is filed only once the request is out, so one that gets E_FAIL is not kept waiting
  // for an answer.
  AwaitAnswer(m_sinks, m_lastKey, sink, request.get(), key);
  return S_OK;
}

HRESULT CStkAssetInfo::OnReply(IBaseData* reply, IBaseData* request) {
  if (!request) return E_FAIL;
  if (!IsStockCommand(request, STK_ASSET_INFO)) return 0;
  const DWORD key = AnswerKeyOf(request);
  // A failed answer ends its callers inside EndFailedAnswer; otherwise the key is still open and
  // StoreReply has to complete it.
  if (!EndFailedAnswer(m_sinks, key, reply, u"STK_ASSET_INFO返回失败！(%u,%s)\r\n")) StoreReply(key, reply);
  return S_OK;
}

HRESULT CStkAssetInfo::OnTimeOut(IBaseData* request) {
  EndTimedOutAnswer(m_sinks, request, STK_ASSET_INFO);
  return S_OK;
}

void CStkAssetInfo::StoreReply(DWORD key, IBaseData* reply) {
  // Read when the answer arrives, so the stamp is the date of storing, not the date of asking.
  const DWORD tradeDate = TradeDate();
  std::vector<DWORD> changed;
  ComPtr<IBaseArray> records;
  if (reply && m_aspect && SUCCEEDED(reply->GetArray(u"arrAssetInfoList", records.Put())) && records) {
    const UINT count = BaseData::CountOf(records.get());
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> in;
      WORD index = 0;
      // A record without a readable index, or with index 0, belongs to no stock; the records after
      // it are still stored.
      if (FAILED(records->GetData(i, in.Put())) || !in || FAILED(in->GetWord(u"wStockIndex", &index)) || index == 0)
        continue;
      ComPtr<IBaseData> stock;
      // `stock` receives the record that holds the list, so the date stamp lands beside it. The
      // old entries are cleared first, and a stock with five undated slots therefore ends up with
      // an empty list that still counts as current for that date.
      const ComPtr<IBaseArray> list = ListToFill(m_aspect.get(), index, kAssetListKey, stock.Put());
      if (!list) continue;
      (void)list->Clear();
      for (const Suffix& suffix : kSuffixes) {
        DWORD date = kNoDate;
        INT64 asset = 0;
        INT64 profit = 0;
        if (FAILED(in->GetDword(suffix.date, &date)) || date == kNoDate) continue;
        (void)in->GetInt64(suffix.asset, &asset);
        (void)in->GetInt64(suffix.profit, &profit);
        ComPtr<IBaseData> entry;
        if (FAILED(list->CreateData(entry.Put())) || !entry) continue;
        (void)entry->SetDword(u"dwTxDate", date);
        (void)entry->SetInt64(u"i64NetAsset", asset);
        (void)entry->SetInt64(u"i64NetProfit", profit);
      }
      (void)stock->SetDword(kTradeDateKey, tradeDate);
      changed.push_back(index);
    }
  }
  // The callers of this key are answered before the general sinks hear of the change, and also
  // when the reply held nothing to store.
  m_sinks.CompleteKey(CallbackResult::Success, key, nullptr);
  if (!changed.empty()) {
    (void)m_aspect->SetModified();
    const ComPtr<IBaseArray> indexes = BaseData::DwordArray(changed);
    for (IStkAssetInfoSink* sink : CVecSink<IStkAssetInfoSink>()) (void)sink->OnAssetInfoDataUpdate(indexes.get());
  }
  StockTrace(u"_DoUpdateSucceedOp... \r\n");
}

HRESULT CStkAssetInfo::GetAssetInfoData(WORD index, IBaseArray** list) {
  if (!list || *list) return E_FAIL;
  return GetStoredList(m_aspect.get(), index, kAssetListKey, list);
}

}  // namespace stock
