// The user's own order of each own-stock folder, kept beside the folder's stock list in the
// list store ("arrSortInfoList" of the folder's record). New stocks of a folder join at the end,
// removed ones leave; nothing of it goes to the server. Main thread only.
#pragma once

#include <functional>

#include "port/com.h"
#include "port/visibility.h"

struct IBaseArray;
struct IBaseData;
struct IIMInfoAspect;
struct ISelfStockMgr;

namespace stock {

struct StockKey;

class ZV_TEST_API CSelfStkCustomSort {
 public:
  using StoreOpener = std::function<ComPtr<IIMInfoAspect>()>;
  // `owner` answers whether a stock is in a folder; `openStore` opens the list store afresh on
  // every use.
  CSelfStkCustomSort(ISelfStockMgr& owner, StoreOpener openStore);

  // The folder's order (created empty with the folder's record when missing); E_FAIL when
  // `list` is not null on entry or the store cannot be had.
  HRESULT GetSortInfoList(DWORD folder, IBaseArray** list);
  // Moves one entry; E_FAIL (and a log line) when either position is outside the order.
  HRESULT MovePos(DWORD folder, int fromPos, int toPos);
  // The position of the first entry of the key; -1 when none.
  int Find(DWORD folder, const StockKey& key);
  // Drops the keys no longer in the folder and appends the folder's keys the order lacks.
  HRESULT SyncSortInfo(DWORD folder, IBaseArray* changed);

 private:
  void Remove(DWORD folder, const StockKey& key);
  void Append(DWORD folder, IBaseData* key);

  ISelfStockMgr& m_owner;
  StoreOpener m_openStore;
};

}  // namespace stock
