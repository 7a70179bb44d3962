#include "self_stk_rank.h"

#include "common/vec_sink.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/cs_processor.h"
#include "interfaces/info_storage.h"
#include "kernel/cs_request.h"
#include "keyed_query.h"
#include "list_packets.h"
#include "reply_fields.h"
#include "shared/base_data.h"
#include "shared/module_log.h"
#include "stock_log.h"
#include "stock_request.h"
#include "stock_services.h"

namespace stock {
namespace {

constexpr const char16_t* kRankStoreName = u"SelfStkRank";
constexpr const char16_t* kRankKey = u"arrRankDataList";

}  // namespace

CSelfStkRank::CSelfStkRank()
    : m_services(PlatformService),
      m_replySink(CSReplyAdapter<CSelfStkRank>::create(this, &CSelfStkRank::OnReply, &CSelfStkRank::OnTimeOut)) {}

CSelfStkRank::~CSelfStkRank() { m_replySink->Detach(); }

HRESULT CSelfStkRank::OnStop() {
  m_replySink->Detach();
  m_waiters.Clear();
  return S_OK;
}

HRESULT CSelfStkRank::GetSelfStkRank(DWORD type, IBaseArray** list) {
  if (!list) return E_INVALIDARG;
  return GetStoredList(OpenUserAspect(m_services, kRankStoreName).get(), type, kRankKey, list);
}

HRESULT CSelfStkRank::UpdateSelfStkRank(DWORD type, IUnknown* sink) {
  // The answer names the type as a word: a larger one would never find its waiters.
  if (type > 0xFFFF) return E_INVALIDARG;
  if (!m_waiters.IsPending(type)) {
    ComPtr<IBaseData> request;
    const ComPtr<ICSSender> sender = FindService<ICSSender>(m_services);
    if (!sender || !CSRequest::Create(kSelfStockCommand, kSelfStockRank, 0, request.put()) ||
        FAILED(request->SetWord(u"wRankType", WORD(type))) ||
        FAILED(CSRequest::SendVia<CSelfStockRankPacket>(sender.get(), request.get(), m_replySink.get()))) {
      ModuleLog::Write(u"-", 0, u"--", 2, u"DORASSERT", u"CSelfStkRank::UpdateSelfStkRank");
      return E_FAIL;
    }
  }
  m_waiters.AddSink(type, KeyedSinkOf(sink).get());
  return S_OK;
}

HRESULT CSelfStkRank::CancelSelfStkRank(DWORD type, IUnknown* sink) {
  m_waiters.RemoveSink(type, KeyedSinkOf(sink).get());
  return S_OK;
}

HRESULT CSelfStkRank::OnReply(IBaseData* reply, IBaseData* request) {
  if (!reply) return E_INVALIDARG;
  if (const HRESULT checked = CheckQueryCommand(request, kSelfStockRank); FAILED(checked)) return checked;
  QString message;
  const DWORD code = RetCodeOf(reply, DWORD(-1), message);
  WORD type = 0;
  (void)request->GetWord(u"wRankType", &type);
  ComPtr<IBaseData> result;
  if (!BaseData::CreateData(result.put())) return E_FAIL;
  (void)result->SetWord(u"wRankType", type);
  (void)result->SetDword(u"dwRetCode", code);
  (void)result->SetStr(kFailPromptKey, BaseData::Wide(message));
  if (code != 0) {
    Finish(CallbackResult::ServerError, result.get());
    return S_OK;
  }
  // A success without a list keeps the ranking held before.
  ComPtr<IBaseArray> ranking;
  if (SUCCEEDED(reply->GetArray(kRankKey, ranking.put())) && ranking)
    StoreList(OpenUserAspect(m_services, kRankStoreName).get(), type, kRankKey, ranking.get());
  Finish(CallbackResult::Success, result.get());
  return S_OK;
}

HRESULT CSelfStkRank::OnTimeOut(IBaseData* request) {
  if (const HRESULT checked = CheckQueryCommand(request, kSelfStockRank); FAILED(checked)) return checked;
  (void)request->SetStr(kFailPromptKey, u"CSelfStkRank::CsUpdateSelfStkRank_OnTimeOut");
  Finish(CallbackResult::TimeOut, request);
  return S_OK;
}

void CSelfStkRank::Finish(LONG code, IBaseData* data) {
  WORD type = 0;
  (void)data->GetWord(u"wRankType", &type);
  if (code == CallbackResult::Success) {
    StockTrace(u"UpdateSelfStkRank成功：dwRankType=%d", int(type));
  } else {
    QString prompt;
    (void)BaseData::GetStr(data, kFailPromptKey, prompt);
    StockLog(u"UpdateSelfStkRank失败：dwRankType=%d，遗言：%s。", int(type), BaseData::Wide(prompt));
  }
  m_waiters.CompleteKey(code, type, data);
  if (code != CallbackResult::Success) return;
  for (ISelfStkRankEvent* sink : CVecSink<ISelfStkRankEvent>()) (void)sink->OnSelfStkRankUpdated(type);
}

}  // namespace stock
