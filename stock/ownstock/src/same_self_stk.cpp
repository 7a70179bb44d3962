/*
 * Asks the server for another user's own stocks, cuts them down to those the current user holds
 * too, and stores the rest under the other user's number. The keyed query sends the request and
 * brings a successful reply to StoreShared; afterwards the waiters and then the ISameSelfStkEvent
 * sinks hear of it. The comparison is made when the reply arrives, so later changes to the user's
 * own stocks show only after another update.
 */
#include "same_self_stk.h"

#include "common/vec_sink.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/self_stock.h"
#include "list_packets.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "stock_keys.h"
#include "stock_request.h"

namespace stock {

CSameSelfStk::CSameSelfStk()
    : CKeyedQueryComponent(
          KeyedQueryKind{kSameSelfStock, u"SameSelfStk", kStoredKeysField, u"dwToUin", KeyWidth::Dword,
                         u"CSameSelfStk::UpdateSameSelfStk", u"CSameSelfStk::CsUpdateSameSelfStk_OnTimeOut",
                         u"UpdateSameSelfStk成功：dwUin=%ld", u"UpdateSameSelfStk失败：dwUin=%ld，遗言：%s。"},
          [this](DWORD uin, IBaseData* reply) { return StoreShared(uin, reply); },
          [](DWORD uin) {
            for (ISameSelfStkEvent* sink : CVecSink<ISameSelfStkEvent>()) (void)sink->OnSameSelfStkUpdated(uin);
          }) {}

HRESULT CSameSelfStk::GetSameSelfStk(DWORD uin, IBaseArray** keys) { return m_query.GetList(uin, keys); }

HRESULT CSameSelfStk::UpdateSameSelfStk(DWORD uin, IUnknown* sink) {
  // An answer without a user number is dropped, so its waiters would wait for ever.
  if (uin == 0) return E_INVALIDARG;
  return m_query.Update<CSameSelfStockPacket>(uin, sink, [uin](IBaseData** request) {
    return CSRequest::Create(kSelfStockCommand, kSameSelfStock, uin, request);
  });
}

HRESULT CSameSelfStk::CancelSameSelfStk(DWORD uin, IUnknown* sink) {
  m_query.Cancel(uin, sink);
  return S_OK;
}

HRESULT CSameSelfStk::StoreShared(DWORD uin, IBaseData* reply) {
  if (uin == 0) return E_FAIL;
  // Only the stocks the user holds too, and only real securities (a non-zero security type).
  StockKeySet own;
  // If the list manager or its keys cannot be had, `own` stays empty, no stock matches, and an
  // empty list is stored.
  if (const ComPtr<ISelfStockMgr> lists = FindService<ISelfStockMgr>(m_query.Services())) {
    ComPtr<IBaseArray> held;
    if (SUCCEEDED(lists->GetAllSelfStockKeys(held.Put()))) own = StockKeysOf(held.get());
  }
  ComPtr<IBaseArray> theirs;
  ComPtr<IBaseArray> shared;
  if (!BaseData::CreateArray(shared.Put())) return E_FAIL;
  (void)reply->GetArray(u"arrStkKeyList", theirs.Put());
  const UINT count = BaseData::CountOf(theirs.get());
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    StockKey key;
    // The security type is the low four bits of the market type: 0x21 gives 1 and can be kept,
    // 0x20 gives 0 and is dropped.
    if (SUCCEEDED(theirs->GetData(i, element.Put())) && StockKeyOf(element.get(), key) && (key.marketType & 0xF) != 0 &&
        own.count(key))
      (void)shared->AddData(NewStockKey(key).get());
  }
  // Stored even when empty, so that stocks no longer shared do not linger from an earlier reply.
  m_query.StoreList(uin, shared.get());
  return S_OK;
}

}  // namespace stock
