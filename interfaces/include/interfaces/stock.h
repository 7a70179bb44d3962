// The stock modules' services: the quote login, market data, the stock search, the own-stock
// rankings and the stocks two users share. Their owners are not built yet: this is the one
// declaration, up to the operations callers use, in the owners' slot order; unnamed slots are
// placeholders.
#pragma once

#include "port/bstr.h"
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

// Sinks registered under this identifier hear which stocks' market data changed.
struct ZV_INTERFACE IStockMarketEvent : IUnknown {
  static constexpr IID iid = "{445DBD62-D367-47C5-91E5-110064EB2C1B}"_guid;
  // The stock indexes (dwords) whose data changed.
  virtual HRESULT OnMarketDataUpdated(IBaseArray* indexes) = 0;  // 3

 protected:
  ~IStockMarketEvent() = default;
};

struct ZV_INTERFACE IStockSearcher : IUnknown {
  static constexpr IID iid = "{D5A7F56F-A1CC-40F0-B60D-C34C8AF85A0A}"_guid;
  // The stocks matching the text, each with "dwStockIndex"; E_FAIL for an empty text.
  virtual HRESULT SearchStock(BSTR text, IBaseArray** results) = 0;  // 3
  virtual HRESULT ClearSearchCache() = 0;                            // 4

 protected:
  ~IStockSearcher() = default;
};

struct ZV_INTERFACE ISelfStkRank : IUnknown {
  static constexpr IID iid = "{C5F21292-DA63-41F5-8133-C3358EF6A86F}"_guid;
  // The ranking of that kind: a data array of stock data objects.
  virtual HRESULT GetSelfStkRank(DWORD type, IBaseArray** list) = 0;
  virtual HRESULT UpdateSelfStkRank(DWORD type, IUnknown* sink) = 0;

 protected:
  ~ISelfStkRank() = default;
};

// The stocks the own user and another user both follow.
struct ZV_INTERFACE ISameSelfStk : IUnknown {
  static constexpr IID iid = "{3B31C6E2-F9C8-4156-9E1F-3B6F1DAB022B}"_guid;
  // The cached stock keys ("dwMarketType", "strStockCode"); 0x80070490 when none is cached.
  virtual HRESULT GetSameSelfStk(DWORD uin, IBaseArray** keys) = 0;  // 3
  // Asks the server for the user's list unless a request is outstanding; ISameSelfStkEvent
  // follows the answer.
  virtual HRESULT UpdateSameSelfStk(DWORD uin, IUnknown* sink) = 0;  // 4
  virtual HRESULT CancelSameSelfStk(DWORD uin, IUnknown* sink) = 0;  // 5

 protected:
  ~ISameSelfStk() = default;
};

// Sinks registered under this identifier hear that a user's shared stocks were answered.
struct ZV_INTERFACE ISameSelfStkEvent : IUnknown {
  static constexpr IID iid = "{3268B200-D1A5-46C7-B4D4-4704CDC7A338}"_guid;
  virtual HRESULT OnSameSelfStkUpdated(DWORD uin) = 0;  // 3

 protected:
  ~ISameSelfStkEvent() = default;
};
