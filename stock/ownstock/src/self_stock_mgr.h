// The user's own stocks per folder: a mirror of the server's lists in the user's info storage
// (aspect "SelfStockKeyList", one record per folder), brought up to date with the server and
// changed there (add, delete, move; one stock or several) over the IM server's client-server
// sender. Every change applied here is announced folder by folder through
// ISelfStockListEvent, after the folder's custom order followed it. One request of each kind
// is outstanding at a time, and none while the folders have one. Main thread only.
#pragma once

#include <map>
#include <set>

#include "interfaces/platform_core.h"
#include "interfaces/self_stock.h"
#include "kernel/sink_lists.h"
#include "own_stock_requests.h"
#include "port/visibility.h"
#include "self_stk_custom_sort.h"
#include "shared/service_source.h"

struct IIMInfoAspect;

template <typename Owner>
class OwnerTimerSink;

namespace stock {

struct StockKey;

inline constexpr CLSID CLSID_CSelfStockMgr = "{F3E22E26-91B3-41E0-8321-FDBC3C27109D}"_guid;

class ZV_TEST_API CSelfStockMgr
    : public ComObject<CSelfStockMgr, SingleThreadCount, DispatchStub<ISelfStockMgr>, DispatchStub<IIMObject>> {
 public:
  // Distinct stocks over all folders together.
  static constexpr std::size_t kMostStocks = 50;
  // The one-shot retries of UpdateAllSelfStock while a request is outstanding.
  static constexpr UINT kListRetryTimer = 1;
  static constexpr UINT kFolderRetryTimer = 2;
  static constexpr UINT kRetryDelayMs = 1000;

  CSelfStockMgr();
  void SetServiceSource(ServiceSource source) { m_requests.SetServiceSource(std::move(source)); }

  // ISelfStockMgr. The changes answer E_PENDING until the folder list is up to date and while
  // any own-stock request is outstanding; sinks are ISinkHelper.
  // 0xE0630002 when the folder holds the stock; 0xE0630001 past 50 stocks.
  HRESULT AddSelfStock(IBaseData* key, DWORD folder, IUnknown* sink) override;
  // 0xE0630003 when the folder does not hold the stock.
  HRESULT DelSelfStock(IBaseData* key, DWORD folder, IUnknown* sink) override;
  HRESULT MoveSelfStock(IBaseData* key, DWORD from, DWORD to, IUnknown* sink) override;
  // E_PENDING while any own-stock request is outstanding.
  HRESULT UpdateSelfStockList(IUnknown* sink) override;
  // E_FAIL for missing, empty or unequal arrays; 0xE0630001 when the held stocks and the
  // keys given (counted again when held) pass 50.
  HRESULT AddSelfStockList(IBaseArray* keys, IBaseArray* folders, IUnknown* sink) override;
  HRESULT DelSelfStockList(IBaseArray* keys, IBaseArray* folders, IUnknown* sink) override;
  HRESULT MoveSelfStockList(IBaseArray* keys, IBaseArray* from, IBaseArray* to, IUnknown* sink) override;
  HRESULT GetFolderStockList(DWORD folder, IBaseArray** keys) override;
  HRESULT ReservedOperation(DWORD, DWORD) override { return S_OK; }
  HRESULT GetAllSelfStockKeys(IBaseArray** keys) override;
  HRESULT GetStockFolderIds(IBaseArray** ids) override;
  HRESULT IsStockInFolder(DWORD folder, IBaseData* key) override;
  HRESULT MovePos(DWORD folder, int fromPos, int toPos) override;
  HRESULT GetSortPos(DWORD folder, IBaseData* key, int* position) override;
  HRESULT UpdateAllSelfStock(IUnknown* unused) override;
  HRESULT ResetSelfStockListUpdated() override;
  HRESULT IsBusy(BOOL* busy) override;
  // IIMObject: opens the list store; E_FAIL without the user's info storage. The stop tells the
  // waiters -6 and drops later answers.
  HRESULT OnStart() override;
  HRESULT OnStop() override;

  void OnTimer(UINT id);

  bool IsListUpdated() const { return m_listUpdated; }

 protected:
  ~CSelfStockMgr() override;

 private:
  using ChangeMap = std::map<DWORD, ComPtr<IBaseArray>>;

  HRESULT SendList(WORD subCommand, const char16_t* listName, IBaseArray* keys, IBaseArray* folders,
                   CCallbackSinkList& waiters, IUnknown* sink);
  void Finish(WORD subCommand, LONG net, IBaseData* reply, IBaseData* request);
  void FinishSingle(WORD subCommand, LONG net, IBaseData* reply, IBaseData* request);
  void FinishList(WORD subCommand, LONG net, IBaseData* reply, IBaseData* request);
  void FinishMove(LONG net, IBaseData* reply, IBaseData* request);
  void FinishUpdate(LONG net, IBaseData* reply);

  // Every stock of every folder, once.
  std::set<StockKey> HeldStocks();
  void ApplyAdded(ChangeMap& changes, DWORD folder, const StockKey& key);
  void ApplyRemoved(ChangeMap& changes, DWORD folder, const StockKey& key);
  void Announce(const ChangeMap& changes);
  void AnnounceFolder(DWORD folder, IBaseArray* changed);
  void RetryFolderList();
  void RetryStockList();
  DWORD LocalTimeStamp() const;
  void SetLocalTimeStamp(DWORD stamp);

  CCallbackSinkList m_addWaiters;
  CCallbackSinkList m_deleteWaiters;
  CCallbackSinkList m_updateWaiters;
  ComPtr<IIMInfoAspect> m_store;
  bool m_listUpdated = false;
  CCallbackSinkList m_addListWaiters;
  CCallbackSinkList m_deleteListWaiters;
  CCallbackSinkList m_moveWaiters;
  CSelfStkCustomSort m_sort;
  ComPtr<OwnerTimerSink<CSelfStockMgr>> m_timer;
  COwnStockRequests m_requests;
};

}  // namespace stock
