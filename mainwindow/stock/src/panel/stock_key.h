// The two functions on stock keys that the stock panels share: a key written into a data
// object, and a key's stock index through the reference data.
#pragma once

#include "port/hresult.h"
#include "widgetry/stock_entry.h"

struct IBaseData;
struct IStockReference;

namespace homedeck::stock {

// Sets "dwMarketType" and "strStockCode"; E_FAIL without a data object.
HRESULT WriteStockKey(IBaseData* data, const StockEntry& key);
// The key's index; E_FAIL without the reference service or for a stock it does not know.
HRESULT GetStockIndexOfKey(IStockReference* reference, const StockEntry& key, DWORD* index);

}  // namespace homedeck::stock
