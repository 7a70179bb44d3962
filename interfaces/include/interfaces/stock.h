// The stock modules' services: the quote login, market data and the own-stock rankings. Their
// owners are not built yet: this is the one declaration, up to the operations callers use, in
// the owners' slot order; unnamed slots are placeholders.
#pragma once

#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct ISinkHelper;

struct ZV_INTERFACE IStockCenter : IDispatch {
  static constexpr IID iid = "{B3829AD4-FF9E-46AD-9547-38E59E3A1474}"_guid;
  // E_FAIL while a login runs; otherwise starts one (or joins the waiting sinks).
  virtual HRESULT Login(ISinkHelper* sink) = 0;  // 7
  virtual HRESULT Reserved8() = 0;               // 8
  virtual HRESULT Reserved9() = 0;               // 9
  virtual HRESULT Reserved10() = 0;              // 10
  virtual BOOL IsLoginIdle() = 0;                // 11
  virtual HRESULT Logout() = 0;                  // 12
  virtual BOOL IsStockOffline() = 0;             // 13
  virtual BOOL IsInitDone() = 0;                 // 14

 protected:
  ~IStockCenter() = default;
};

struct ZV_INTERFACE IStockMarket : IUnknown {
  static constexpr IID iid = "{074673B3-ACB4-4A60-B2BF-78E540EB7321}"_guid;
  virtual HRESULT SubscribeStock(DWORD index, BOOL subscribe) = 0;  // 3
  virtual HRESULT CommitSubscription() = 0;                         // 4
  // The last market data; 0x80070490 when the stock has none.
  virtual HRESULT GetMarketData(DWORD index, IBaseData** data) = 0;  // 5
  // flag = the data holds no last price.
  virtual HRESULT IsLastPxZero(IBaseData* data, BOOL* zero) = 0;  // 6

 protected:
  ~IStockMarket() = default;
};

struct ZV_INTERFACE ISelfStkRank : IUnknown {
  static constexpr IID iid = "{C5F21292-DA63-41F5-8133-C3358EF6A86F}"_guid;
  // The ranking of that kind: a data array of stock data objects.
  virtual HRESULT GetSelfStkRank(DWORD type, IBaseArray** list) = 0;
  virtual HRESULT UpdateSelfStkRank(DWORD type, IUnknown* sink) = 0;

 protected:
  ~ISelfStkRank() = default;
};
