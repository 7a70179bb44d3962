// The user's own-stock folders: a mirror of the server's folder list in the user's info
// storage, brought up to date with the server and changed there (add, rename, delete) over
// the IM server's client-server sender. One request of each kind is outstanding at a time;
// its waiters hear its end. Folder changes are announced through ISelfStockFolderSink. Main
// thread only.
#pragma once

#include <vector>

#include <QString>

#include "interfaces/info_storage.h"
#include "interfaces/platform_core.h"
#include "interfaces/self_stock.h"
#include "kernel/sink_lists.h"
#include "own_stock_requests.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace stock {

inline constexpr CLSID CLSID_CSelfStockFolder = "{A93F9636-F8CE-4C95-BA24-033FA9CF5EE0}"_guid;

// TRUE when neither the own-stock lists nor the folders have a request outstanding; FALSE when
// either service cannot be found.
ZV_TEST_API BOOL IsOwnStockIdle(const ServiceSource& services);
// Idle, and the folder list brought up to date since the last reset.
ZV_TEST_API BOOL IsOwnStockReady(const ServiceSource& services);

class ZV_TEST_API CSelfStockFolder
    : public ComObject<CSelfStockFolder, SingleThreadCount, DispatchStub<ISelfStockFolder>, DispatchStub<IIMObject>> {
 public:
  static constexpr DWORD kDefaultFolder = 1;
  static constexpr DWORD kMostFolders = 10;
  static constexpr int kLongestName = 20;

  CSelfStockFolder();
  void SetServiceSource(ServiceSource source) { m_requests.SetServiceSource(std::move(source)); }

  // ISelfStockFolder
  HRESULT GetFolder(DWORD folder, IBaseData** record) override;
  // E_PENDING while an own-stock request is outstanding.
  HRESULT UpdateFolderList(ISinkHelper* sink) override;
  HRESULT GetFolderIdList(IBaseArray** ids) override;
  // E_PENDING until the list is up to date; 0xE0630002 for the default folder; E_INVALIDARG
  // for an unknown folder, a name over 20 characters or the current name.
  HRESULT RenameFolder(DWORD folder, BSTR name, ISinkHelper* sink) override;
  HRESULT CancelRenameFolder(ISinkHelper* sink) override;
  // E_PENDING until the list is up to date; E_INVALIDARG for a name over 20 characters;
  // 0xE0630001 when 10 folders exist.
  HRESULT AddFolder(BSTR name, ISinkHelper* sink) override;
  HRESULT CancelAddFolder(ISinkHelper* sink) override;
  // E_PENDING until the list is up to date; 0xE0630002 for the default folder; E_INVALIDARG
  // for an unknown one.
  HRESULT DeleteFolder(DWORD folder, ISinkHelper* sink) override;
  HRESULT CancelDeleteFolder(ISinkHelper* sink) override;
  HRESULT IsFolderListUpdated(BOOL* updated) override;
  HRESULT IsBusy(BOOL* busy) override;
  HRESULT ResetFolderListUpdated() override;
  // IIMObject: opens the cache and makes sure the default folder exists; E_FAIL without the
  // user's info storage. The stop tells the waiters -6 and drops later answers.
  HRESULT OnStart() override;
  HRESULT OnStop() override;

 protected:
  ~CSelfStockFolder() override = default;

 private:
  void Finish(WORD subCommand, LONG net, IBaseData* reply, IBaseData* request);
  void FinishUpdate(LONG net, IBaseData* reply);
  void FinishAdd(LONG net, IBaseData* reply, IBaseData* request);
  void FinishRename(LONG net, IBaseData* reply, IBaseData* request);
  void FinishDelete(LONG net, IBaseData* reply, IBaseData* request);

  bool IsCached(DWORD folder) const;
  QString CachedName(DWORD folder) const;
  std::vector<DWORD> CachedIds() const;
  void SetFolderName(DWORD folder, const QString& name, bool announce);
  void RemoveFolder(DWORD folder);
  DWORD LocalTimeStamp() const;
  void SetLocalTimeStamp(DWORD stamp);

  CCallbackSinkList m_updateWaiters;
  CCallbackSinkList m_renameWaiters;
  CCallbackSinkList m_addWaiters;
  CCallbackSinkList m_deleteWaiters;
  ComPtr<IIMInfoAspect> m_aspect;
  bool m_listUpdated = false;
  COwnStockRequests m_requests;
};

}  // namespace stock
