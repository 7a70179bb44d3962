/*
 * Grows a list of news items per stock by asking only for what follows the last item held.
 * LastMineTime reads the time of the list's last entry, UpdateNowInfoMineData sends it along, and
 * Finish lets Append put the new items behind it. This depends on Append keeping the newest item
 * last. The stock's callers are answered on each path through Finish, while the general sinks hear
 * of it only when Append reports success.
 */
#include "stk_info_mine.h"

#include "common/vec_sink.h"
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

constexpr const char16_t* kInfoMineListKey = u"arrNowInfoMineDataList";
// Only these fields of a server item reach the stored one, so a field not named here is lost.
// dwMineTime has to stay among them, because LastMineTime reads it from the stored item.
constexpr const char16_t* kItemKeys[] = {u"dwMineTime", u"dwClass", u"strFID", u"strTitle", u"strMedia"};

}  // namespace

CStkInfoMine::CStkInfoMine()
    : m_query(STK_INFO_MINE, u"NowInfoMine", kInfoMineListKey,
              [this](LONG code, WORD index, IBaseData* reply) { Finish(code, index, reply); }) {}

HRESULT CStkInfoMine::OnStart() { return m_query.Start(); }

HRESULT CStkInfoMine::OnStop() {
  m_query.Stop();
  return S_OK;
}

// With held times of 10, 20 and 30 the result is 30. Without a list or with an empty one it is 0,
// and that 0 goes out in the request.
DWORD CStkInfoMine::LastMineTime(WORD index) {
  ComPtr<IBaseArray> list;
  ComPtr<IBaseData> last;
  if (FAILED(GetInfoMineData(index, list.Put()))) return 0;
  const UINT count = BaseData::CountOf(list.get());
  // The test for 0 has to come first, as `count - 1` would wrap round to the largest UINT.
  if (count == 0 || FAILED(list->GetData(count - 1, last.Put()))) return 0;
  return BaseData::ReadDword(last.get(), u"dwMineTime");
}

HRESULT CStkInfoMine::UpdateNowInfoMineData(WORD index, IUnknown* sink) {
  StockTrace(u"UpdateNowInfoMineData(%d)... \r\n", int(index));
  // The request under way serves this caller too.
  if (m_query.Join(index, sink)) return S_OK;
  const ComPtr<IBaseData> request = m_query.NewRequest(index);
  if (!request) return E_FAIL;
  (void)request->SetWord(u"wMineNum", kItemsAsked);
  (void)request->SetDword(u"dwLastMineTime", LastMineTime(index));
  return m_query.Send<CInfoMinePacket>(index, request.get(), sink);
}

void CStkInfoMine::Finish(LONG code, WORD index, IBaseData* reply) {
  // A time-out comes without a reply, so it takes this path and reaches the callers as Failed.
  if (code != CallbackResult::Success || !reply) {
    StockLog(
        reply ? u"NowInfoMineUpdate_Finish fail1 (%d,ret:%d) \r\n" : u"NowInfoMineUpdate_Finish fail2 (%d,ret:%d) \r\n",
        int(index), int(code));
    m_query.Complete(CallbackResult::Failed, index, nullptr);
    return;
  }
  QString message;
  if (const DWORD retCode = RetCodeOf(reply, 0, message); retCode != 0) {
    StockLog(u"NowInfoMineUpdate_Finish fail3!(%d,%s,nNetRet:%u)", int(CallbackResult::Success),
             BaseData::Wide(message), unsigned(retCode));
    m_query.Complete(CallbackResult::ServerError, index, FailPrompt(message).get());
    return;
  }
  ComPtr<IBaseArray> items;
  // Appending comes before Complete so that a caller who reads the list from its call-back sees
  // the new items.
  const bool appended = SUCCEEDED(reply->GetArray(u"arrInfoMineDataList", items.Put())) && Append(index, items.get());
  m_query.Complete(CallbackResult::Success, index, nullptr);
  if (!appended) return;
  const ComPtr<IBaseArray> indexes = BaseData::DwordArray({index});
  for (IStkInfoMineSink* sink : CVecSink<IStkInfoMineSink>()) (void)sink->OnInfoMineDataUpdate(indexes.get());
}

// Nothing is compared with the items already held; keeping an item from being listed twice rests
// on the last time sent with the request.
bool CStkInfoMine::Append(WORD index, IBaseArray* items) {
  const UINT count = BaseData::CountOf(items);
  if (count == 0) return false;
  const ComPtr<IBaseArray> list = ListToFill(m_query.Aspect(), index, kInfoMineListKey);
  if (!list) return false;
  // The server sends the newest first; the list keeps the oldest first.
  for (UINT i = count; i-- > 0;) {
    ComPtr<IBaseData> item;
    ComPtr<IBaseData> copy;
    // An item that cannot be read or copied is left out and the others still go in.
    if (FAILED(items->GetData(i, item.Put())) || !item || FAILED(list->CreateData(copy.Put())) || !copy) continue;
    for (const char16_t* key : kItemKeys) (void)BaseData::CopyValue(item.get(), copy.get(), key, key);
  }
  (void)m_query.Aspect()->SetModified();
  return true;
}

HRESULT CStkInfoMine::GetInfoMineData(WORD index, IBaseArray** list) { return m_query.GetList(index, list); }

}  // namespace stock
