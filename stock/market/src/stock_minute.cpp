/*
 * Keeps each stock's minute points in the user's info storage and patches them from the Rebuild
 * server. UpdateMinuteData starts an update, SendRequest reports the minutes already held, and
 * OnReply collects the replies and asks again with the returned cookie until that comes back
 * empty; Finish then decodes and merges them together. A failure or timeout drops the collected
 * replies and ends the wait of that stock's callers. Live market records reach the same stored
 * lists by a second path, UpdateMinuteFromMarket. OnStart must open the storage first, because
 * without it no list can be found or made.
 */
#include "stock_minute.h"

#include <algorithm>

#include "common/vec_sink.h"
#include "fast_body.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/info_storage.h"
#include "interfaces/stock_reference.h"
#include "kernel/cs_request.h"
#include "market_packets.h"
#include "minute_points.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_read.h"
#include "stock_log.h"
#include "stock_request.h"
#include "stock_services.h"

namespace stock {
namespace {

constexpr const char16_t* kMinuteListKey = u"StkMinuteDataList";

// True only if the field was set; SendRequest gives up on false, so no request leaves without its
// minutes map or its cookie field, even an empty one.
bool SetBytes(IBaseData* data, const char16_t* name, const QByteArray& bytes) {
  CBuffer buffer(bytes.constData(), DWORD(bytes.size()));
  return SUCCEEDED(data->SetMem(name, buffer.GetBuffer()));
}

// The stock of an answer is taken from the request that comes back with it. `index` is written
// only when the result is true.
bool IsMinuteRequest(IBaseData* request, DWORD& index) {
  WORD command = 0;
  WORD stock = 0;
  if (!request || FAILED(request->GetWord(u"wCsCmdNo:", &command)) || command != RBD_PATCH_MINUTE_DATA ||
      FAILED(request->GetWord(u"wStockIndex", &stock)))
    return false;
  index = stock;
  return true;
}

}  // namespace

CStockMinute::CStockMinute()
    : m_services(PlatformService),
      m_replySink(CSReplyAdapter<CStockMinute>::Make(this, &CStockMinute::OnReply, &CStockMinute::OnTimeOut)) {}

CStockMinute::~CStockMinute() {
  // Detaching comes first: the reply sink was made with a pointer to this object, and a later
  // answer must not reach it.
  m_replySink->Detach();
  m_pending.Clear();
  m_codec.DestroyCodec();
}

HRESULT CStockMinute::OnStart() {
  const ComPtr<IIMInfoStorage> storage = FindService<IIMInfoStorage>(m_services);
  if (!storage || FAILED(storage->GetAspect(BStr(u"Stock").get(), BStr(u"StockMinute").get(), m_aspect.Put())) ||
      !m_aspect)
    return E_FAIL;
  return S_OK;
}

// Changes the count only and requests nothing. The count decides whether TellListeners announces
// the stock and whether UpdateAllSubscribedMinuteData fetches it.
HRESULT CStockMinute::SubscribeMinute(DWORD index, BOOL subscribe) {
  (void)m_interest.Count(index, subscribe);
  return S_OK;
}

HRESULT CStockMinute::UpdateMinuteData(DWORD index, IUnknown* sink) {
  StockLog(u"UpdateMinuteData(%d)... \r\n", int(index));
  const ComPtr<IKeyedSinkBase> keyed = KeyedSinkOf(sink);
  if (m_pending.IsPending(index)) {
    // A second caller waits for the update under way.
    m_pending.AddSink(index, keyed.get());
    return S_OK;
  }
  m_replies.erase(index);
  // The sink is added only once the request is out. A failed send thus leaves the stock not
  // pending; otherwise later calls would join an update that never ends.
  if (FAILED(SendRequest(index, {}))) return E_FAIL;
  m_pending.AddSink(index, keyed.get());
  return S_OK;
}

// Sends one round of the patch: an empty cookie opens it, the cookie of the last reply continues
// it. The map of held minutes is built from the stored list each time; since merging waits for
// Finish, later rounds report the same minutes unless something else changed the list in between.
HRESULT CStockMinute::SendRequest(DWORD index, const QByteArray& cookie) {
  // Index 0 names no stock; a larger index than a word cannot travel.
  if (index == 0 || index > kLargestWireIndex || !FindService<IStockCenter>(m_services)) return E_FAIL;
  ComPtr<IBaseData> request;
  ComPtr<IProtocolParseBase> desc;
  const ComPtr<IBaseArray> list = StoredList(index, true);
  if (!CreateStockRequest(RBD_PATCH_MINUTE_DATA, request.Put()) ||
      FAILED(CPacketFieldCoder::Create<CPatchMinutePacket>(desc.Put())))
    return E_FAIL;
  (void)request->SetWord(u"wStockIndex", WORD(index));
  if (!SetBytes(request.get(), u"bufMinutedatamap", HeldMinutesMap(list.get(), m_zone)) ||
      !SetBytes(request.get(), u"bufCookie", cookie))
    return E_FAIL;
  return SendToStockServer(m_services, StockServer::Rebuild, request.get(), desc.get(), m_replySink.get());
}

HRESULT CStockMinute::OnReply(IBaseData* reply, IBaseData* request) {
  DWORD index = 0;
  if (!IsMinuteRequest(request, index)) return 0;
  QString text;
  const DWORD code = RetCodeOf(reply, DWORD(-1), text);
  if (code != 0) {
    m_replies.erase(index);
    m_pending.CompleteKey(CallbackResult::ServerError, index, FailPrompt(text).get());
    StockLog(u"RBD_PATCH_MINUTE_DATA返回失败！(%d)\r\n", int(code));
    return S_OK;
  }
  // Replies are held undecoded until the chain of cookies ends, so a failure midway leaves the
  // stored list as it was.
  m_replies[index].push_back(ComPtr<IBaseData>(reply));
  const QByteArray cookie = MemOf(reply, u"bufCookie");
  if (cookie.isEmpty()) {
    Finish(index);
  } else if (FAILED(SendRequest(index, cookie))) {
    // The rest of the patch cannot be asked for: the update ends here.
    m_replies.erase(index);
    m_pending.CompleteKey(CallbackResult::Failed, index, nullptr);
  }
  return S_OK;
}

// A timeout in a later round also discards the replies of the earlier ones, so half a patch is not
// merged.
HRESULT CStockMinute::OnTimeOut(IBaseData* request) {
  DWORD index = 0;
  if (!IsMinuteRequest(request, index)) return 0;
  m_replies.erase(index);
  m_pending.CompleteKey(CallbackResult::TimeOut, index, nullptr);
  return S_OK;
}

void CStockMinute::Finish(DWORD index) {
  const std::vector<ComPtr<IBaseData>> replies = std::move(m_replies[index]);
  m_replies.erase(index);
  const ComPtr<IBaseArray> list = StoredList(index, true);
  ComPtr<IBaseArray> changed;
  if (!BaseData::CreateArray(changed.Put())) changed = nullptr;
  for (const ComPtr<IBaseData>& reply : replies) {
    for (const ComPtr<IBaseData>& point : DecodePoints(index, reply.get())) {
      // The merge stands first in the condition, so it runs for each point even when there is no
      // array to collect the changes in.
      if (MergeMinutePoint(list.get(), point.get(), m_zone) && changed) (void)changed->AddData(point.get());
    }
  }
  m_updated.insert(index);
  if (BaseData::CountOf(changed.get()) > 0) {
    if (m_aspect) (void)m_aspect->SetModified();
    TellListeners(index, changed.get());
  }
  // Comes after merging and announcing, so a caller that hears Success finds the new points
  // already in the list.
  m_pending.CompleteKey(CallbackResult::Success, index, nullptr);
}

std::vector<ComPtr<IBaseData>> CStockMinute::DecodePoints(DWORD index, IBaseData* reply) {
  DWORD preClose = 0;
  const ComPtr<IStockReference> reference = FindService<IStockReference>(m_services);
  // A previous close in the reply is passed on to the reference service. A reply without one uses
  // the price held there, or 0 when there is none.
  if (SUCCEEDED(reply->GetDword(u"dwPreClosePx", &preClose))) {
    if (reference) (void)reference->SetPreClosePx(index, preClose);
  } else if (!reference || FAILED(reference->GetPreClosePx(index, &preClose))) {
    preClose = 0;
  }
  std::vector<ComPtr<IBaseData>> points;
  // Declared outside the callback so that it carries over between messages: with the time at 100,
  // a difference of 60 gives 160 and another 60 gives 220.
  MinuteValues running;
  const HRESULT hr =
      DecodeFastBody(m_codec, MemOf(reply, u"bufMarketData"), kMinuteDataTemplate, [&](const FastRecord& f) {
        // Each message carries the differences to the one before it.
        running.time += f.U32(1);
        running.open += f.U32(2);
        running.high += f.U32(3);
        // Low and last are read with signed differences, so they can fall. Adding as DWORD keeps
        // wrap-around defined: 1000 plus -5, which is 4294967291 as a DWORD, comes to 995.
        running.low = INT(DWORD(running.low) + DWORD(f.I32(4)));
        running.last = INT(DWORD(running.last) + DWORD(f.I32(5)));
        running.volume += f.U64(6);
        running.amount += f.U64(7);
        if (ComPtr<IBaseData> point = MakeMinutePoint(running, preClose)) points.push_back(std::move(point));
      });
  // Points read before the failure go too, so a broken body adds nothing, while Finish still
  // merges the other replies.
  if (FAILED(hr)) points.clear();
  return points;
}

// With `create`, a missing record and list are made and the new list is filled before anyone sees
// it. Without it the result is null, so merely looking adds nothing to the storage.
ComPtr<IBaseArray> CStockMinute::StoredList(DWORD index, bool create) {
  if (!m_aspect) return {};
  ComPtr<IBaseData> record;
  if (create ? FAILED(m_aspect->GetOrCreateData(index, record.Put())) : FAILED(m_aspect->GetData(index, record.Put())))
    return {};
  if (!record) return {};
  ComPtr<IBaseArray> list;
  if (SUCCEEDED(record->GetArray(kMinuteListKey, list.Put())) && list) return list;
  if (!create || FAILED(record->CreateArray(kMinuteListKey, list.Put())) || !list) return {};
  ResetMinuteList(list.get());
  return list;
}

void CStockMinute::TellListeners(DWORD index, IBaseArray* points) {
  if (!m_interest.IsWanted(index)) return;
  for (IStockMinuteEvent* sink : CVecSink<IStockMinuteEvent>()) (void)sink->OnMinuteDataUpdated(index, points);
}

HRESULT CStockMinute::GetMinuteDataList(DWORD index, IBaseArray** list) {
  if (!list) return E_POINTER;
  ComPtr<IBaseArray> stored = StoredList(index, false);
  if (!stored) return HRESULT(0x80070490);
  *list = stored.Detach();
  return S_OK;
}

// The answer is a number, 0 for a stock marked by Finish and 1 for one without a mark. Both pass
// SUCCEEDED, so compare the value itself.
HRESULT CStockMinute::NeedUpdateMinuteData(DWORD index) { return m_updated.count(index) ? 0 : 1; }

// The stock is ignored, as the minute follows from time and zone alone. A time without a minute
// gives E_FAIL and leaves `minute` unwritten.
HRESULT CStockMinute::GetMinuteIndex(DWORD, LONGLONG time, DWORD* minute) {
  const std::optional<DWORD> found = MinuteIndexOf(time, m_zone);
  if (!minute || !found) return E_FAIL;
  *minute = *found;
  return S_OK;
}

HRESULT CStockMinute::ResetAllMinuteData() {
  m_updated.clear();
  ComPtr<IBaseArray> ids;
  if (!m_aspect || FAILED(m_aspect->GetIdList(ids.Put()))) return S_OK;
  // Covers the stocks in the storage, subscribed or not; TellListeners filters by interest and
  // passes on the whole emptied list.
  for (DWORD index : BaseData::DwordsOf(ids.get())) {
    const ComPtr<IBaseArray> list = StoredList(index, true);
    if (!list) continue;
    ResetMinuteList(list.get());
    (void)m_aspect->SetModified();
    TellListeners(index, list.get());
  }
  return S_OK;
}

// Forgets which stocks were updated but keeps their points.
HRESULT CStockMinute::ClearMinuteUpdateFlags() {
  m_updated.clear();
  return S_OK;
}

// A failure for one stock does not stop the rest, and a stock with an update under way is not
// requested twice.
HRESULT CStockMinute::UpdateAllSubscribedMinuteData() {
  for (DWORD index : m_interest.Wanted()) (void)UpdateMinuteData(index, nullptr);
  return S_OK;
}

HRESULT CStockMinute::UpdateMinuteFromMarket(IBaseArray* indexes) {
  const ComPtr<IStockMarket> market = FindService<IStockMarket>(m_services);
  if (!market) return E_FAIL;
  for (DWORD index : BaseData::DwordsOf(indexes)) {
    ComPtr<IBaseData> data;
    if (FAILED(market->GetMarketData(index, data.Put())) || !data) continue;
    ComPtr<IBaseData> point;
    // The merge is given a copy, while listeners receive `data` as the market returned it.
    if (!BaseData::CreateData(point.Put()) || FAILED(data->CopyTo(point.get()))) continue;
    const ComPtr<IBaseArray> list = StoredList(index, true);
    if (!MergeMinutePoint(list.get(), point.get(), m_zone)) continue;
    if (m_aspect) (void)m_aspect->SetModified();
    ComPtr<IBaseArray> changed;
    if (BaseData::CreateArray(changed.Put()) && SUCCEEDED(changed->AddData(data.get())))
      TellListeners(index, changed.get());
  }
  return S_OK;
}

}  // namespace stock
