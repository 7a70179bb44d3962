/*
 * Holds the reference record of each stock in memory, with a second map from market type and code
 * back to the index. OnStart loads what was saved; UpdateReference then asks the server page by
 * page, and OnReply puts each page into both maps as it arrives. After the last page Finish takes
 * over version and trade date, saves, renews the market subscriptions and tells the listeners.
 * Callers who arrive during an update join it. Previous closes are kept apart, in memory only, and
 * come in through SetPreClosePx.
 */
#include "stock_reference.h"

#include "common/vec_sink.h"
#include "fast_body.h"
#include "interfaces/info_storage.h"
#include "interfaces/stock.h"
#include "kernel/answer_value.h"
#include "kernel/cs_request.h"
#include "market_packets.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_read.h"
#include "stock_log.h"
#include "stock_request.h"
#include "stock_services.h"

namespace stock {
namespace {

// Page numbers travel as a word, so the page after 65535 would wrap to 0 and the update would
// start over.
constexpr WORD kLastPage = 0xFFFF;

// `strSNTS` is the name without its spaces and `bNIS` tells whether there were any: "A B" gives
// "AB" and true, "AB" gives "AB" and false. The stock index, field 1, is not part of the record;
// DecodePage uses it as the key. Returns null when no record can be created.
ComPtr<IBaseData> MakeRecord(const FastRecord& fields) {
  ComPtr<IBaseData> record;
  if (!BaseData::CreateData(record.Put())) return {};
  const QString name = QString::fromUtf8(fields.Bytes(4));
  QString withoutSpaces = name;
  withoutSpaces.remove(u' ');
  (void)record->SetDword(u"dwMarketType", fields.U32(3));
  (void)record->SetStr(u"strStockCode", BaseData::Wide(QString::fromUtf8(fields.Bytes(2))));
  (void)record->SetStr(u"strStockName", BaseData::Wide(name));
  (void)record->SetStr(u"strSpellCode", BaseData::Wide(QString::fromUtf8(fields.Bytes(5))));
  (void)record->SetStr(u"strSNTS", BaseData::Wide(withoutSpaces));
  (void)record->SetBool(u"bNIS", withoutSpaces.size() != name.size());
  return record;
}

}  // namespace

CStockReference::CStockReference()
    : m_services(PlatformService),
      m_replySink(CSReplyAdapter<CStockReference>::Make(this, &CStockReference::OnReply, &CStockReference::OnTimeOut)) {
}

CStockReference::~CStockReference() {
  m_replySink->Detach();
  m_codec.DestroyCodec();
}

HRESULT CStockReference::OnStart() {
  const ComPtr<IStkInfoStorage> storage = FindService<IStkInfoStorage>(m_services);
  if (!storage || FAILED(storage->GetAspect(BStr(u"Stock").get(), BStr(u"StkRefData").get(), m_aspect.Put())) ||
      !m_aspect)
    return E_FAIL;
  // Set before the header is read, so a storage without one starts at version 0 with 0xFFFFFFFF as
  // its trade date.
  m_tradeDate = 0xFFFFFFFF;
  m_refVersion = 0;
  ComPtr<IBaseData> header;
  if (SUCCEEDED(m_aspect->GetReservedData(header.Put())) && header) {
    (void)header->GetDword(u"dwTradeDate", &m_tradeDate);
    (void)header->GetDword(u"dwVersion", &m_refVersion);
  }
  m_records.clear();
  m_keys.clear();
  ComPtr<IBaseArray> ids;
  if (SUCCEEDED(m_aspect->GetIdList(ids.Put()))) {
    for (DWORD index : BaseData::DwordsOf(ids.get())) {
      ComPtr<IBaseData> record;
      // Loading through Store fills the reverse map as well; a record without market type or code
      // is left out.
      if (SUCCEEDED(m_aspect->GetData(index, record.Put())) && record) Store(index, record);
    }
  }
  return S_OK;
}

HRESULT CStockReference::UpdateReference(ISinkHelper* sink) {
  if (!m_sinks.IsBusy()) {
    // The sink is added after the request is out, so a failed send leaves nobody waiting. This
    // relies on the answer coming after the call has returned, as OnReply ignores one that arrives
    // while m_sinks is not busy.
    if (FAILED(RequestPage(0))) return E_FAIL;
    m_received.clear();
    m_newVersion = 0;
    m_newTradeDate = 0xFFFFFFFF;
  }
  m_sinks.Add(sink);
  return S_OK;
}

// Each page is requested with m_refVersion, which stays unchanged until Finish, so the pages of
// one update name the same version.
HRESULT CStockReference::RequestPage(WORD page) {
  StockLog(u"_Reques_ReferenceData... (m_dwRefVersion:%d)", int(m_refVersion));
  if (!FindService<IStockCenter>(m_services)) {
    StockLog(u"_Reques_ReferenceData::GetService FAILED! (m_dwRefVersion:%d)", int(m_refVersion));
    return E_FAIL;
  }
  ComPtr<IBaseData> request;
  ComPtr<IProtocolParseBase> desc;
  if (!CreateStockRequest(RBD_REFERENCE_DATA, request.Put()) ||
      FAILED(CPacketFieldCoder::Create<CReferenceDataPacket>(desc.Put())))
    return E_FAIL;
  (void)request->SetDword(u"dwReferenceVer", m_refVersion);
  (void)request->SetWord(u"wPage", page);
  (void)request->SetWord(u"wCount", kPageSize);
  if (FAILED(SendToStockServer(m_services, StockServer::Rebuild, request.get(), desc.get(), m_replySink.get()))) {
    StockLog(u"_Reques_ReferenceData::Rebuild_SendData FAILED! (m_dwRefVersion:%d)", int(m_refVersion));
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CStockReference::OnReply(IBaseData* reply, IBaseData* request) {
  WORD command = 0;
  if (!request || FAILED(request->GetWord(u"wCsCmdNo:", &command)) || command != RBD_REFERENCE_DATA) return 0;
  // With nobody waiting the update has already ended, for example by a timeout, and a late page
  // must not be stored.
  if (!m_sinks.IsBusy()) return 0;
  QString text;
  const DWORD code = RetCodeOf(reply, DWORD(-1), text);
  if (code != 0) {
    Fail(CallbackResult::ServerError, text, LONG(code));
    return S_OK;
  }
  // Trade date and version are read from each page in turn, so Finish works with those of the last
  // page.
  WORD page = 0;
  WORD count = 0;
  (void)reply->GetWord(u"wCurPage", &page);
  (void)reply->GetWord(u"wGetCount", &count);
  (void)reply->GetDword(u"dwTradeDate", &m_newTradeDate);
  (void)reply->GetDword(u"dwReferenceVer", &m_newVersion);
  (void)DecodePage(MemOf(reply, u"bufReferenceData"));
  // A full page asks for the next; the last page number has no next to ask for.
  if (count < kPageSize || page == kLastPage) {
    Finish();
  } else if (FAILED(RequestPage(WORD(page + 1)))) {
    Fail(CallbackResult::ServerError, QString::fromUtf8("_Reques_ReferenceData失败！"), 0);
  }
  return S_OK;
}

HRESULT CStockReference::OnTimeOut(IBaseData* request) {
  WORD command = 0;
  if (!request || FAILED(request->GetWord(u"wCsCmdNo:", &command)) || command != RBD_REFERENCE_DATA) return 0;
  if (m_sinks.IsBusy()) Fail(CallbackResult::TimeOut, QString::fromUtf8("向Rebuild服务器请求数据超时！"), 0);
  return S_OK;
}

HRESULT CStockReference::DecodePage(const QByteArray& body) {
  int records = 0;
  const HRESULT hr = DecodeFastBody(m_codec, body, kReferenceDataTemplate, [&](const FastRecord& fields) {
    const ComPtr<IBaseData> record = MakeRecord(fields);
    if (!record) return;
    // This is the work list for Finish: Save writes these records and the listeners receive these
    // indexes. They stay in order of arrival, and an index sent twice is listed twice.
    m_received.push_back(fields.U32(1));
    Store(fields.U32(1), record);
    ++records;
  });
  StockLog(u"_FastDecodeReferenceDataOp(hR:0x%x,stkcount:%d,nBodySizeIn:%d,nBodySize:%d) ok!", unsigned(hr), records,
           int(body.size()), 0);
  return hr;
}

// Keeps m_records and m_keys in step, so changes to either belong here. A record lacking one of
// the key fields is ignored, which leaves an older record of that stock in place.
void CStockReference::Store(DWORD index, const ComPtr<IBaseData>& record) {
  Key key;
  if (!KeyOf(record.get(), key)) return;
  // A stock whose key changed must not leave its old key resolving to it.
  const auto old = m_records.find(index);
  Key oldKey;
  if (old != m_records.end() && KeyOf(old->second.get(), oldKey)) {
    const auto stale = m_keys.find(oldKey);
    // The index check matters when two stocks swap codes. Say 7 has A and 9 has B: storing 7 with
    // B erases A and points B to 7; storing 9 with A then finds B pointing to 7, leaves it alone
    // and points A to 9.
    if (stale != m_keys.end() && stale->second == index) m_keys.erase(stale);
  }
  m_records[index] = record;
  m_keys[key] = index;
}

void CStockReference::Finish() {
  // Has to be compared before the assignment below. Without a saved header the old date is
  // 0xFFFFFFFF, so the first date from the server counts as a change.
  const bool tradeDateChanged = m_newTradeDate != m_tradeDate;
  m_tradeDate = m_newTradeDate;
  m_refVersion = m_newVersion;
  StockLog(u"_Reques_ReferenceData_Finish! (bTradeDateChanged:%d m_dwTradeDate:%d m_dwRefVersion:%d)",
           int(tradeDateChanged), int(m_tradeDate), int(m_refVersion));
  // Save reads m_received and the new version and date, so it runs after those are set and before
  // the list is moved out.
  Save();
  if (const ComPtr<IStockMarket> market = FindService<IStockMarket>(m_services)) {
    // The reset precedes the new subscription, so that figures delivered in answer to it are not
    // wiped.
    if (tradeDateChanged) (void)market->ResetAllMarketData();
    (void)market->InternalResetAllActiveMarketToServer(nullptr, nullptr);
  }
  m_sinks.Complete(CallbackResult::Success, nullptr);
  const std::vector<DWORD> received = std::move(m_received);
  m_received.clear();
  ComPtr<IBaseArray> indexes;
  if (!BaseData::CreateArray(indexes.Put())) return;
  for (DWORD index : received) (void)indexes->AddDword(index);
  for (IStockReferenceEvent* sink : CVecSink<IStockReferenceEvent>())
    (void)sink->OnReferenceUpdated(tradeDateChanged, indexes.get());
}

void CStockReference::Save() {
  if (!m_aspect) {
    StockLog(u"_SaveData2 失败：(hS2:0x%x size:%d)", unsigned(E_FAIL), int(m_received.size()));
    return;
  }
  bool whole = true;
  for (DWORD index : m_received) {
    const auto it = m_records.find(index);
    if (it == m_records.end()) {
      whole = false;
      continue;
    }
    (void)m_aspect->SetData(index, it->second.get());
  }
  (void)m_aspect->SetModified();
  // Version and date are written only if each received record was found. Otherwise the storage
  // keeps its old version, and after the next start the update is requested from there again.
  if (!whole) {
    StockLog(u"_SaveData2 失败：(hS2:0x%x size:%d)", unsigned(E_FAIL), int(m_received.size()));
    return;
  }
  ComPtr<IBaseData> header;
  if (SUCCEEDED(m_aspect->GetReservedData(header.Put())) && header) {
    (void)header->SetDword(u"dwTradeDate", m_tradeDate);
    (void)header->SetDword(u"dwVersion", m_refVersion);
  }
  (void)m_aspect->SetModified();
}

// Ends the update for the waiting callers. Pages already taken in remain in memory, but version,
// trade date and storage keep their old state, as only Finish moves them on.
void CStockReference::Fail(LONG code, const QString& text, LONG netResult) {
  m_sinks.Complete(code, FailPrompt(text).get());
  StockLog(u"_DoUpdateFailOP(%d,%s,nNetRet:%d) 失败!", int(code), reinterpret_cast<const char16_t*>(text.utf16()),
           int(netResult));
}

// On false `key` may be half filled, with the market type but no code, so use it only on true.
bool CStockReference::KeyOf(IBaseData* data, Key& key) {
  return data && SUCCEEDED(data->GetDword(u"dwMarketType", &key.marketType)) &&
         BaseData::GetStr(data, u"strStockCode", key.code);
}

// Fills `key` with the two fields that GetStockIndex reads, so the result can be passed there as
// it is.
HRESULT CStockReference::GetStockKey(DWORD index, IBaseData* key) {
  const auto it = m_records.find(index);
  if (!key || it == m_records.end()) return E_FAIL;
  (void)BaseData::CopyValue(it->second.get(), key, u"dwMarketType", u"dwMarketType");
  (void)BaseData::CopyValue(it->second.get(), key, u"strStockCode", u"strStockCode");
  return S_OK;
}

HRESULT CStockReference::GetStockIndex(IBaseData* key, DWORD* index) {
  if (!index) return E_POINTER;
  *index = 0;
  // A null key is answered with index 0 and S_OK, while an unknown key gives E_FAIL, also with
  // index 0.
  if (!key) return S_OK;
  Key wanted;
  if (!KeyOf(key, wanted)) return E_FAIL;
  const auto it = m_keys.find(wanted);
  if (it == m_keys.end()) return E_FAIL;
  *index = it->second;
  return S_OK;
}

// Keys that do not resolve are skipped: with three keys of which the second is unknown, `indexes`
// holds two entries and the result is E_FAIL. On failure, positions in the two arrays therefore
// need not match.
HRESULT CStockReference::GetStockIndexes(IBaseArray* keys, IBaseArray* indexes) {
  if (!indexes) return E_FAIL;
  (void)indexes->Clear();
  const UINT count = BaseData::CountOf(keys);
  HRESULT result = S_OK;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> key;
    DWORD index = 0;
    if (SUCCEEDED(keys->GetData(i, key.Put())) && key && SUCCEEDED(GetStockIndex(key.get(), &index)))
      (void)indexes->AddDword(index);
    else
      result = E_FAIL;
  }
  return result;
}

HRESULT CStockReference::GetStockKeys(IBaseArray* indexes, IBaseArray* keys) {
  if (!keys) return E_FAIL;
  (void)keys->Clear();
  for (DWORD index : BaseData::DwordsOf(indexes)) {
    ComPtr<IBaseData> key;
    // The object is created in `keys` before the lookup, so an unknown index leaves one without
    // key fields, and the method still returns S_OK.
    if (SUCCEEDED(keys->CreateData(key.Put())) && key) (void)GetStockKey(index, key.get());
  }
  return S_OK;
}

// Hands out the held record itself with a reference added, not a copy. A caller's change shows in
// m_records too, and one to market type or code would bypass m_keys.
HRESULT CStockReference::GetStkRefData(DWORD index, IBaseData** record) {
  const auto it = m_records.find(index);
  if (!record || *record || it == m_records.end()) return E_FAIL;
  *record = ComPtr<IBaseData>(it->second).Detach();
  return S_OK;
}

HRESULT CStockReference::GetAllStockIndexes(IBaseArray** indexes) {
  if (!indexes || *indexes || !BaseData::CreateArray(indexes)) return E_FAIL;
  // The map is ordered, so the indexes come out ascending.
  for (const auto& [index, record] : m_records) (void)(*indexes)->AddDword(index);
  return S_OK;
}

// Looks only at prices given to SetPreClosePx; a stock with a loaded record but no such price
// gives E_FAIL.
HRESULT CStockReference::GetPreClosePx(DWORD index, DWORD* price) {
  const auto it = m_preClose.find(index);
  if (!price || it == m_preClose.end()) return E_FAIL;
  *price = it->second;
  return S_OK;
}

HRESULT CStockReference::GetTradeDate(DWORD* date) { return AnswerValue(date, m_tradeDate); }

HRESULT CStockReference::GetReferenceVer(DWORD* version) { return AnswerValue(version, m_refVersion); }

// The last price set for a stock wins. The index is not checked against m_records, so a price may
// arrive before the stock's record does.
HRESULT CStockReference::SetPreClosePx(DWORD index, DWORD price) {
  m_preClose[index] = price;
  return S_OK;
}

}  // namespace stock
