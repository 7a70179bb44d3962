// Bases for test stand-ins of the stock centre, the market and the reference services: every operation
// answers E_NOTIMPL (the Is... queries FALSE), so a stand-in overrides only what its test
// watches and still fills the whole table that any caller reaches.
#pragma once

#include "interfaces/stock.h"
#include "interfaces/stock_reference.h"

namespace testing_stubs {

class StockCenterStub : public DispatchStub<IStockCenter> {
 public:
  HRESULT Login(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT SendToRebuild(IBaseData*, IProtocolParseBase*, ICSReplySink*) override { return E_NOTIMPL; }
  HRESULT SendToMarket(IBaseData*, IProtocolParseBase*, ICSReplySink*) override { return E_NOTIMPL; }
  HRESULT Relogin(ISinkHelper*) override { return E_NOTIMPL; }
  // This query returns the BOOL itself, where a failure code such as E_NOTIMPL would be nonzero
  // and count as TRUE; hence FALSE here and in the three like it below.
  BOOL IsLoginIdle() override { return FALSE; }
  HRESULT Logout() override { return E_NOTIMPL; }
  BOOL IsStockOffline() override { return FALSE; }
  // Together with IsStockOffline this describes a centre that is not offline but not initialised
  // either; a test that needs a ready one must override this.
  BOOL IsInitDone() override { return FALSE; }
  BOOL IsAutoReloginStopped() override { return FALSE; }
  HRESULT GetNextReloginTick(DWORD*) override { return E_NOTIMPL; }
  HRESULT RaiseMarketNetbroken(LONG) override { return E_NOTIMPL; }
  HRESULT RaiseRebuildNetbroken(LONG) override { return E_NOTIMPL; }
  HRESULT GetTicket(BSTR*) override { return E_NOTIMPL; }
  HRESULT InternalOnMarketInitNotice() override { return E_NOTIMPL; }
  HRESULT InternalOnMarketInitFinished() override { return E_NOTIMPL; }
  HRESULT StartAutoUpdateReference() override { return E_NOTIMPL; }

 protected:
  ~StockCenterStub() = default;
};

// Subscriptions are not remembered, so SubscribeStock followed by CommitSubscription leaves
// GetMarketData failing as before.
class StockMarketStub : public IStockMarket {
 public:
  HRESULT SubscribeStock(DWORD, BOOL) override { return E_NOTIMPL; }
  HRESULT CommitSubscription() override { return E_NOTIMPL; }
  HRESULT GetMarketData(DWORD, IBaseData**) override { return E_NOTIMPL; }
  // The answer goes through the BOOL pointer, so unlike the centre's queries this returns
  // E_NOTIMPL and leaves the BOOL unset.
  HRESULT IsLastPxZero(IBaseData*, BOOL*) override { return E_NOTIMPL; }
  HRESULT GetMarketTime(DWORD*) override { return E_NOTIMPL; }
  HRESULT InternalResetAllActiveMarketToServer(IUnknown*, DWORD*) override { return E_NOTIMPL; }
  HRESULT ResetAllMarketData() override { return E_NOTIMPL; }
  HRESULT OnMarketDataUpdate(WORD, IBaseData*, IBaseData**, IUnknown**) override { return E_NOTIMPL; }

 protected:
  ~StockMarketStub() = default;
};

class StockReferenceStub : public IStockReference {
 public:
  HRESULT UpdateReference(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT GetStockKey(DWORD, IBaseData*) override { return E_NOTIMPL; }
  HRESULT GetStockIndex(IBaseData*, DWORD*) override { return E_NOTIMPL; }
  HRESULT GetStockIndexes(IBaseArray*, IBaseArray*) override { return E_NOTIMPL; }
  HRESULT GetStockKeys(IBaseArray*, IBaseArray*) override { return E_NOTIMPL; }
  HRESULT GetStkRefData(DWORD, IBaseData**) override { return E_NOTIMPL; }
  HRESULT GetAllStockIndexes(IBaseArray**) override { return E_NOTIMPL; }
  HRESULT GetPreClosePx(DWORD, DWORD*) override { return E_NOTIMPL; }
  HRESULT GetTradeDate(DWORD*) override { return E_NOTIMPL; }
  HRESULT GetReferenceVer(DWORD*) override { return E_NOTIMPL; }
  // The price is not kept, so GetPreClosePx goes on failing after this call.
  HRESULT SetPreClosePx(DWORD, DWORD) override { return E_NOTIMPL; }

 protected:
  ~StockReferenceStub() = default;
};

}  // namespace testing_stubs
