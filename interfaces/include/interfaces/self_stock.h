// The own-stock services as every module that reaches them calls them (their owner's slot
// order). Their owner is not built yet: this is the one declaration.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseArray;
struct IBaseData;

struct ZV_INTERFACE ISelfStockSearcher : IUnknown {
  static constexpr IID iid = "{618F00B9-AAF4-420E-BE30-A29CE7613F99}"_guid;
  // Hits with "dwFolderID", "dwStockIndex" and "pStkRefData".
  virtual HRESULT SearchSelfStock(BSTR text, IBaseArray** hits) = 0;  // 3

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

 protected:
  ~ISelfStockMgr() = default;
};
