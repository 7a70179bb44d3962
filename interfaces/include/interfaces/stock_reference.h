// The stock reference service of the stock module (CStockReference), in its owner's slot order.
#pragma once

#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct ISinkHelper;

// Stocks are reached by a 32-bit stock index (the stock key of the callers).
struct ZV_INTERFACE IStockReference : IUnknown {
  static constexpr IID iid = "{B17F4EB7-C91D-4AFC-9B0E-3C8696E1F3EA}"_guid;
  virtual HRESULT UpdateReference(ISinkHelper* sink) = 0;
  // Copies "dwMarketType" and "strStockCode" of the stock into `key`; E_FAIL when unknown.
  virtual HRESULT GetStockKey(DWORD index, IBaseData* key) = 0;
  // The index of "dwMarketType" and "strStockCode"; E_FAIL for an unknown stock.
  virtual HRESULT GetStockIndex(IBaseData* key, DWORD* index) = 0;
  virtual HRESULT GetStockIndexes(IBaseArray* keys, IBaseArray* indexes) = 0;
  virtual HRESULT GetStockKeys(IBaseArray* indexes, IBaseArray* keys) = 0;
  // The reference record ("strStockName", "dwMarketType").
  virtual HRESULT GetStkRefData(DWORD index, IBaseData** record) = 0;
  virtual HRESULT GetAllStockIndexes(IBaseArray** indexes) = 0;
  // The previous close in thousandths.
  virtual HRESULT GetPreClosePx(DWORD index, DWORD* price) = 0;
  virtual HRESULT GetTradeDate(DWORD* date) = 0;
  virtual HRESULT GetReferenceVer(DWORD* version) = 0;
  virtual HRESULT SetPreClosePx(DWORD index, DWORD price) = 0;

 protected:
  ~IStockReference() = default;
};

// Sinks registered under this identifier hear that the reference data was downloaded.
struct ZV_INTERFACE IStockReferenceEvent : IUnknown {
  static constexpr IID iid = "{F0783F0F-FB3B-4843-94C4-50FF107D3C44}"_guid;
  // The indexes (dwords) received in the update.
  virtual HRESULT OnReferenceUpdated(BOOL tradeDateChanged, IBaseArray* indexes) = 0;  // 3

 protected:
  ~IStockReferenceEvent() = default;
};
