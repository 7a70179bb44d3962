/*
 * Fetches rankings per rank type and hands them out from a keyed store. The constructor gives the
 * query component its field names and log lines, a step that stores the list of a successful reply
 * and a step that tells the ISelfStkRankEvent sinks. The interface methods pass on to that
 * component; the update also checks the type and builds the request.
 */
#include "self_stk_rank.h"

#include "common/vec_sink.h"
#include "interfaces/callback_sinks.h"
#include "list_packets.h"
#include "shared/base_data.h"
#include "stock_request.h"

namespace stock {
namespace {

constexpr const char16_t* kRankKey = u"arrRankDataList";

}  // namespace

CSelfStkRank::CSelfStkRank()
    : CKeyedQueryComponent(
          KeyedQueryKind{kSelfStockRank, u"SelfStkRank", kRankKey, u"wRankType", KeyWidth::Word,
                         u"CSelfStkRank::UpdateSelfStkRank", u"CSelfStkRank::CsUpdateSelfStkRank_OnTimeOut",
                         u"UpdateSelfStkRank成功：dwRankType=%d", u"UpdateSelfStkRank失败：dwRankType=%d，遗言：%s。"},
          [this](DWORD type, IBaseData* reply) {
            // A success without a list keeps the ranking held before.
            ComPtr<IBaseArray> ranking;
            if (SUCCEEDED(reply->GetArray(kRankKey, ranking.Put())) && ranking) m_query.StoreList(type, ranking.get());
            return S_OK;
          },
          [](DWORD type) {
            for (ISelfStkRankEvent* sink : CVecSink<ISelfStkRankEvent>()) (void)sink->OnSelfStkRankUpdated(type);
          }) {}

HRESULT CSelfStkRank::GetSelfStkRank(DWORD type, IBaseArray** list) { return m_query.GetList(type, list); }

HRESULT CSelfStkRank::UpdateSelfStkRank(DWORD type, IUnknown* sink) {
  // The answer names the type as a word: a larger one would never find its waiters.
  if (type > 0xFFFF) return E_INVALIDARG;
  return m_query.Update<CSelfStockRankPacket>(type, sink, [type](IBaseData** request) {
    // Both steps must succeed, since a request without its type could not say which ranking is
    // wanted.
    return BOOL(CSRequest::Create(kSelfStockCommand, kSelfStockRank, 0, request) &&
                SUCCEEDED((*request)->SetWord(u"wRankType", WORD(type))));
  });
}

HRESULT CSelfStkRank::CancelSelfStkRank(DWORD type, IUnknown* sink) {
  m_query.Cancel(type, sink);
  // The caller gets S_OK whether or not the sink was waiting.
  return S_OK;
}

}  // namespace stock
