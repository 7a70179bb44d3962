/*
 * Keeps, for each folder, an array of stock entries whose sequence is the user's own order. The
 * other methods fetch that array through GetSortInfoList and change it in place. MovePos reorders
 * it, while SyncSortInfo brings it into line after stocks have joined or left the folder.
 */
#include "self_stk_custom_sort.h"

#include "interfaces/info_storage.h"
#include "interfaces/self_stock.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "stock_keys.h"
#include "stock_log.h"

namespace stock {
namespace {

using BaseData::CountOf;

constexpr const char16_t* kSortKey = u"arrSortInfoList";

// The index of the first element that names the key; -1 when none.
int IndexOf(IBaseArray* order, const StockKey& key) {
  const UINT count = CountOf(order);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    StockKey held;
    if (SUCCEEDED(order->GetData(i, element.Put())) && StockKeyOf(element.get(), held) && held == key) return int(i);
  }
  return -1;
}

// Sets every field of `from` on `to` (fields only `to` has stay).
void CopyInto(IBaseArray* order, UINT from, IBaseData* to) {
  ComPtr<IBaseData> source;
  if (SUCCEEDED(order->GetData(from, source.Put())) && source) (void)source->CopyTo(to);
}

}  // namespace

CSelfStkCustomSort::CSelfStkCustomSort(ISelfStockMgr& owner, StoreOpener openStore)
    : m_owner(owner), m_openStore(std::move(openStore)) {}

HRESULT CSelfStkCustomSort::GetSortInfoList(DWORD folder, IBaseArray** list) {
  // A pointer already in `*list` is refused, since overwriting it would lose the reference it
  // holds.
  if (!list || *list) return E_FAIL;
  const ComPtr<IIMInfoAspect> store = m_openStore();
  ComPtr<IBaseData> record;
  if (!store || FAILED(store->GetOrCreateData(folder, record.Put())) || !record) return E_FAIL;
  // The array is created inside the record, not beside it, so what callers change in it is changed
  // in the folder's record.
  if (FAILED(record->GetArray(kSortKey, list)) || !*list) (void)record->CreateArray(kSortKey, list);
  return *list ? S_OK : E_FAIL;
}

HRESULT CSelfStkCustomSort::MovePos(DWORD folder, int fromPos, int toPos) {
  ComPtr<IBaseArray> order;
  (void)GetSortInfoList(folder, order.Put());
  const int count = int(CountOf(order.get()));
  // Valid positions run from 0 to count - 1, so an empty order refuses every move.
  if (fromPos < 0 || fromPos >= count || toPos < 0 || toPos >= count) {
    StockLog(u"CSelfStkCustomSort::MovePos失败(dwFolderID:%d,nFromPos:%d,nToPos:%d,uSortDataSize:%d)", int(folder),
             fromPos, toPos, count);
    return E_FAIL;
  }
  if (fromPos == toPos) return S_OK;
  // The entries stay in place; their values shift by one towards the gap.
  ComPtr<IBaseData> moved;
  // The moved entry's values are saved first because the loop's first copy overwrites them.
  if (!BaseData::CreateData(moved.Put())) return E_FAIL;
  CopyInto(order.get(), UINT(fromPos), moved.get());
  // Moving 0 to 2 in A B C D steps by 1: slot 0 takes B, slot 1 takes C, and slot 2 then gets the
  // saved A, giving B C A D. Moving 3 to 1 steps by -1: slot 3 takes C, slot 2 takes B, and slot 1
  // gets D, giving A D B C.
  const int step = fromPos < toPos ? 1 : -1;
  for (int i = fromPos; i != toPos; i += step) {
    ComPtr<IBaseData> target;
    if (SUCCEEDED(order->GetData(UINT(i), target.Put())) && target) CopyInto(order.get(), UINT(i + step), target.get());
  }
  ComPtr<IBaseData> last;
  if (SUCCEEDED(order->GetData(UINT(toPos), last.Put())) && last) (void)moved->CopyTo(last.get());
  if (const ComPtr<IIMInfoAspect> store = m_openStore()) (void)store->SetModified();
  return S_OK;
}

int CSelfStkCustomSort::Find(DWORD folder, const StockKey& key) {
  ComPtr<IBaseArray> order;
  if (FAILED(GetSortInfoList(folder, order.Put()))) return -1;
  return IndexOf(order.get(), key);
}

void CSelfStkCustomSort::Remove(DWORD folder, const StockKey& key) {
  ComPtr<IBaseArray> order;
  if (FAILED(GetSortInfoList(folder, order.Put()))) return;
  // Takes out the first match only.
  if (const int at = IndexOf(order.get(), key); at >= 0) (void)order->RemoveAt(UINT(at));
}

void CSelfStkCustomSort::Append(DWORD folder, IBaseData* key) {
  ComPtr<IBaseArray> order;
  ComPtr<IBaseData> entry;
  // The array makes the new entry itself, at its end, and the fields are then copied in, so the
  // order does not share the caller's object.
  if (FAILED(GetSortInfoList(folder, order.Put())) || FAILED(order->CreateData(entry.Put())) || !entry) return;
  (void)key->CopyTo(entry.get());
}

// Looks only at the stocks in `changed`; entries of the order that are not named there stay as
// they are. Elements without a readable key are skipped.
HRESULT CSelfStkCustomSort::SyncSortInfo(DWORD folder, IBaseArray* changed) {
  const UINT count = CountOf(changed);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    StockKey key;
    if (FAILED(changed->GetData(i, element.Put())) || !StockKeyOf(element.get(), key)) continue;
    // Compared with S_OK and not tested with FAILED, so a success code such as S_FALSE also counts
    // as not in the folder.
    if (m_owner.IsStockInFolder(folder, element.get()) != S_OK)
      Remove(folder, key);
    else if (Find(folder, key) < 0)
      Append(folder, element.get());
  }
  return S_OK;
}

}  // namespace stock
