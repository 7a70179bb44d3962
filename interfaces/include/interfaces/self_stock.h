// The own-stock services as every module that reaches them calls them (their owner's slot
// order): the folders, the lists and the search among them. This is the one declaration.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct ISinkHelper;

// The user's own-stock folders, mirrored from the server. Sinks hear -2, -3, -4 (with
// "@CallbackResult_strFailPrompt") or -5, with "dwFolderID" after an add, rename or delete.
struct ZV_INTERFACE ISelfStockFolder : IDispatch {
  static constexpr IID iid = "{A907413C-5D9D-420B-9161-69825C760C39}"_guid;
  // The cached folder record ("strFolderName"); E_FAIL for an unknown id.
  virtual HRESULT GetFolder(DWORD folder, IBaseData** record) = 0;  // 7
  virtual HRESULT UpdateFolderList(ISinkHelper* sink) = 0;          // 8
  // Every cached folder id (dwords, ascending).
  virtual HRESULT GetFolderIdList(IBaseArray** ids) = 0;                         // 9
  virtual HRESULT RenameFolder(DWORD folder, BSTR name, ISinkHelper* sink) = 0;  // 10
  // The cancels only forget the sink; the request's answer still updates the cache.
  virtual HRESULT CancelRenameFolder(ISinkHelper* sink) = 0;          // 11
  virtual HRESULT AddFolder(BSTR name, ISinkHelper* sink) = 0;        // 12
  virtual HRESULT CancelAddFolder(ISinkHelper* sink) = 0;             // 13
  virtual HRESULT DeleteFolder(DWORD folder, ISinkHelper* sink) = 0;  // 14
  virtual HRESULT CancelDeleteFolder(ISinkHelper* sink) = 0;          // 15
  virtual HRESULT IsFolderListUpdated(BOOL* updated) = 0;             // 16
  virtual HRESULT IsBusy(BOOL* busy) = 0;                             // 17
  virtual HRESULT ResetFolderListUpdated() = 0;                       // 18

 protected:
  ~ISelfStockFolder() = default;
};

// Sinks registered under this identifier hear that a folder was added, renamed or removed.
struct ZV_INTERFACE ISelfStockFolderSink : IUnknown {
  static constexpr IID iid = "{0C5114F2-D562-4B58-A25E-FD1A66FAFC9F}"_guid;
  virtual HRESULT OnFolderChanged(DWORD folder) = 0;  // 3

 protected:
  ~ISelfStockFolderSink() = default;
};

struct ZV_INTERFACE ISelfStockSearcher : IUnknown {
  static constexpr IID iid = "{618F00B9-AAF4-420E-BE30-A29CE7613F99}"_guid;
  // Hits with "dwFolderID", "dwStockIndex" and "pStkRefData"; S_OK without an array when no
  // own stock can match. The array is shared with the cache: read only.
  virtual HRESULT SearchSelfStock(BSTR text, IBaseArray** hits) = 0;  // 3
  virtual HRESULT ClearSearchCache() = 0;                             // 4

 protected:
  ~ISelfStockSearcher() = default;
};

struct ZV_INTERFACE ISelfStockMgr : IDispatch {
  static constexpr IID iid = "{812310A3-B2F2-40E3-B907-89BAADDF854E}"_guid;
  virtual HRESULT AddSelfStock(IBaseData* key, DWORD folder, IUnknown* sink) = 0;           // 7
  virtual HRESULT DelSelfStock(IBaseData* key, DWORD folder, IUnknown* sink) = 0;           // 8
  virtual HRESULT MoveSelfStock(IBaseData* key, DWORD from, DWORD to, IUnknown* sink) = 0;  // 9
  // Reloads the own-stock lists.
  virtual HRESULT UpdateSelfStockList(IUnknown* sink) = 0;                                                    // 10
  virtual HRESULT AddSelfStockList(IBaseArray* keys, IBaseArray* folders, IUnknown* sink) = 0;                // 11
  virtual HRESULT DelSelfStockList(IBaseArray* keys, IBaseArray* folders, IUnknown* sink) = 0;                // 12
  virtual HRESULT MoveSelfStockList(IBaseArray* keys, IBaseArray* from, IBaseArray* to, IUnknown* sink) = 0;  // 13
  virtual HRESULT GetFolderStockList(DWORD folder, IBaseArray** keys) = 0;                                    // 14
  virtual HRESULT ReservedOperation(DWORD, DWORD) = 0;                                                        // 15
  // Every own stock once, with "dwMarketType" and "strStockCode".
  virtual HRESULT GetAllSelfStockKeys(IBaseArray** keys) = 0;  // 16
  // The ids (dwords, ascending) of the own-stock folders.
  virtual HRESULT GetStockFolderIds(IBaseArray** ids) = 0;  // 17
  // S_OK when the folder holds the stock key; S_FALSE otherwise.
  virtual HRESULT IsStockInFolder(DWORD folder, IBaseData* key) = 0;  // 18
  virtual HRESULT MovePos(DWORD folder, int fromPos, int toPos) = 0;  // 19
  // The key's place in the folder's custom order; 0x80070490 when it has none (-1).
  virtual HRESULT GetSortPos(DWORD folder, IBaseData* key, int* position) = 0;  // 20
  // Fetches the folder list and every folder's own stocks again; the argument is not used.
  virtual HRESULT UpdateAllSelfStock(IUnknown* unused) = 0;  // 21
  virtual HRESULT ResetSelfStockListUpdated() = 0;           // 22
  virtual HRESULT IsBusy(BOOL* busy) = 0;                    // 23

 protected:
  ~ISelfStockMgr() = default;
};

// Sinks registered under this identifier hear which own stocks of a folder changed.
struct ZV_INTERFACE ISelfStockListEvent : IUnknown {
  static constexpr IID iid = "{16E7DCF7-A6BA-4F1C-AAE8-DE5F3F28BB73}"_guid;
  virtual HRESULT OnSelfStockChanged(DWORD folder, IBaseArray* keys) = 0;  // 3

 protected:
  ~ISelfStockListEvent() = default;
};
