#include "stk_info_mine.h"

#include "common/vec_sink.h"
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

constexpr const char16_t* kInfoMineListKey = u"arrNowInfoMineDataList";
constexpr const char16_t* kItemKeys[] = {u"dwMineTime", u"dwClass", u"strFID", u"strTitle", u"strMedia"};

bool IsNewsRequest(IBaseData* request, WORD& index) {
  return IsStockCommand(request, STK_INFO_MINE) && SUCCEEDED(request->GetWord(u"wStockIndex", &index));
}

}  // namespace

CStkInfoMine::CStkInfoMine()
    : m_services(PlatformService),
      m_replySink(CSReplyAdapter<CStkInfoMine>::create(this, &CStkInfoMine::OnReply, &CStkInfoMine::OnTimeOut)) {}

CStkInfoMine::~CStkInfoMine() {
  m_replySink->Detach();
  m_pending.Clear();
}

HRESULT CStkInfoMine::OnStart() {
  m_aspect = OpenUserAspect(m_services, u"NowInfoMine");
  return m_aspect ? S_OK : E_FAIL;
}

HRESULT CStkInfoMine::OnStop() {
  m_replySink->Detach();
  return S_OK;
}

DWORD CStkInfoMine::LastMineTime(WORD index) {
  ComPtr<IBaseArray> list;
  UINT count = 0;
  ComPtr<IBaseData> last;
  DWORD time = 0;
  if (FAILED(GetInfoMineData(index, list.put())) || FAILED(list->GetCount(&count)) || count == 0 ||
      FAILED(list->GetData(count - 1, last.put())) || !last || FAILED(last->GetDword(u"dwMineTime", &time)))
    return 0;
  return time;
}

HRESULT CStkInfoMine::UpdateNowInfoMineData(WORD index, IUnknown* sink) {
  StockTrace(u"UpdateNowInfoMineData(%d)... \r\n", int(index));
  const ComPtr<IKeyedSinkBase> keyed = KeyedSinkOf(sink);
  if (m_pending.IsPending(index)) {
    // The request under way serves this caller too.
    m_pending.AddSink(index, keyed.get());
    return S_OK;
  }
  ComPtr<IBaseData> request;
  ComPtr<IProtocolParseBase> desc;
  if (index == 0 || !CreateStockRequest(STK_INFO_MINE, request.put()) ||
      FAILED(CPacketFieldCoder::Create<CInfoMinePacket>(desc.put())))
    return E_FAIL;
  (void)request->SetWord(u"wStockIndex", index);
  (void)request->SetWord(u"wMineNum", kItemsAsked);
  (void)request->SetDword(u"dwLastMineTime", LastMineTime(index));
  if (FAILED(SendToStockServer(m_services, StockServer::Rebuild, request.get(), desc.get(), m_replySink.get())))
    return E_FAIL;
  m_pending.AddSink(index, keyed.get());
  return S_OK;
}

HRESULT CStkInfoMine::OnReply(IBaseData* reply, IBaseData* request) {
  if (!request) return E_FAIL;
  WORD index = 0;
  if (!IsNewsRequest(request, index)) return 0;
  Finish(CallbackResult::Success, index, reply);
  return S_OK;
}

HRESULT CStkInfoMine::OnTimeOut(IBaseData* request) {
  WORD index = 0;
  if (!IsNewsRequest(request, index)) return 0;
  Finish(CallbackResult::TimeOut, index, nullptr);
  return S_OK;
}

void CStkInfoMine::Finish(LONG code, WORD index, IBaseData* reply) {
  if (code != CallbackResult::Success || !reply) {
    StockLog(
        reply ? u"NowInfoMineUpdate_Finish fail1 (%d,ret:%d) \r\n" : u"NowInfoMineUpdate_Finish fail2 (%d,ret:%d) \r\n",
        int(index), int(code));
    m_pending.CompleteKey(CallbackResult::Failed, index, nullptr);
    return;
  }
  DWORD retCode = 0;
  QString message;
  (void)reply->GetDword(u"dwRetCode", &retCode);
  (void)BaseData::GetStr(reply, u"strRetMsg", message);
  if (retCode != 0) {
    StockLog(u"NowInfoMineUpdate_Finish fail3!(%d,%s,nNetRet:%u)", int(CallbackResult::Success),
             BaseData::Wide(message), unsigned(retCode));
    m_pending.CompleteKey(CallbackResult::ServerError, index, FailPrompt(message).get());
    return;
  }
  ComPtr<IBaseArray> items;
  const bool appended = SUCCEEDED(reply->GetArray(u"arrInfoMineDataList", items.put())) && Append(index, items.get());
  m_pending.CompleteKey(CallbackResult::Success, index, nullptr);
  if (!appended) return;
  const ComPtr<IBaseArray> indexes = DwordArray({index});
  for (IStkInfoMineSink* sink : CVecSink<IStkInfoMineSink>()) (void)sink->OnInfoMineDataUpdate(indexes.get());
}

bool CStkInfoMine::Append(WORD index, IBaseArray* items) {
  UINT count = 0;
  if (!items || FAILED(items->GetCount(&count)) || count == 0 || !m_aspect) return false;
  ComPtr<IBaseData> stock;
  ComPtr<IBaseArray> list;
  if (FAILED(m_aspect->GetOrCreateData(index, stock.put())) || !stock) return false;
  if ((FAILED(stock->GetArray(kInfoMineListKey, list.put())) || !list) &&
      (FAILED(stock->CreateArray(kInfoMineListKey, list.put())) || !list))
    return false;
  // The server sends the newest first; the list keeps the oldest first.
  for (UINT i = count; i-- > 0;) {
    ComPtr<IBaseData> item;
    ComPtr<IBaseData> copy;
    if (FAILED(items->GetData(i, item.put())) || !item || FAILED(list->CreateData(copy.put())) || !copy) continue;
    for (const char16_t* key : kItemKeys) (void)BaseData::CopyValue(item.get(), copy.get(), key, key);
  }
  (void)m_aspect->SetModified();
  return true;
}

HRESULT CStkInfoMine::GetInfoMineData(WORD index, IBaseArray** list) {
  if (!list) return E_POINTER;
  ComPtr<IBaseData> stock;
  ComPtr<IBaseArray> stored;
  if (!m_aspect || FAILED(m_aspect->GetData(index, stock.put())) || !stock ||
      FAILED(stock->GetArray(kInfoMineListKey, stored.put())) || !stored)
    return HRESULT(0x80070490);
  *list = stored.detach();
  return S_OK;
}

}  // namespace stock
