// A base for test stand-ins of the own-stock manager: every operation answers E_NOTIMPL, so a
// stand-in overrides only what its test watches and still fills the whole table that any
// caller reaches. Needs the controls' public headers.
#pragma once

#include "interfaces/self_stock.h"

namespace testing_stubs {

class SelfStockMgrStub : public DispatchStub<ISelfStockMgr> {
 public:
  HRESULT AddSelfStock(IBaseData*, DWORD, IUnknown*) override { return E_NOTIMPL; }
  HRESULT DelSelfStock(IBaseData*, DWORD, IUnknown*) override { return E_NOTIMPL; }
  HRESULT MoveSelfStock(IBaseData*, DWORD, DWORD, IUnknown*) override { return E_NOTIMPL; }
  HRESULT UpdateSelfStockList(IUnknown*) override { return E_NOTIMPL; }
  HRESULT AddSelfStockList(IBaseArray*, IBaseArray*, IUnknown*) override { return E_NOTIMPL; }
  HRESULT DelSelfStockList(IBaseArray*, IBaseArray*, IUnknown*) override { return E_NOTIMPL; }
  HRESULT MoveSelfStockList(IBaseArray*, IBaseArray*, IBaseArray*, IUnknown*) override { return E_NOTIMPL; }
  HRESULT GetFolderStockList(DWORD, IBaseArray**) override { return E_NOTIMPL; }
  HRESULT ReservedOperation(DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT GetAllSelfStockKeys(IBaseArray**) override { return E_NOTIMPL; }
  HRESULT GetStockFolderIds(IBaseArray** ids) override {
    if (ids) *ids = nullptr;
    return E_NOTIMPL;
  }
  HRESULT IsStockInFolder(DWORD, IBaseData*) override { return E_NOTIMPL; }
  HRESULT MovePos(DWORD, int, int) override { return E_NOTIMPL; }
  HRESULT GetSortPos(DWORD, IBaseData*, int*) override { return E_NOTIMPL; }
  HRESULT UpdateAllSelfStock(IUnknown*) override { return E_NOTIMPL; }
  HRESULT ResetSelfStockListUpdated() override { return E_NOTIMPL; }
  HRESULT IsBusy(BOOL*) override { return E_NOTIMPL; }

 protected:
  ~SelfStockMgrStub() = default;
};

}  // namespace testing_stubs
