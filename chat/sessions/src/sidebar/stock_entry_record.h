// A stock entry (market type and code) as the data object the stock services are keyed by.
#pragma once

#include "port/hresult.h"
#include "port/visibility.h"
#include "widgetry/stock_entry.h"

struct IBaseData;
struct IStockReference;

namespace talkpane {

// Sets "dwMarketType" and "strStockCode" (an empty code as an empty text). E_FAIL without a
// data object.
[[nodiscard]] ZV_TEST_API HRESULT StockEntryToData(IBaseData* data, const StockEntry& entry);
// The stock index of the entry from the reference service. E_FAIL without the service or when
// the look-up fails.
[[nodiscard]] ZV_TEST_API HRESULT QueryStockEntry(IStockReference* reference, const StockEntry& entry, DWORD* index);

}  // namespace talkpane
