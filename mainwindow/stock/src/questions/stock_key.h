// The records by which the stock panels name a stock: the stock key (market type and code,
// as the stock services identify a stock) and the stock entry (code, name and the place where
// a window draws it).
#pragma once

#include <QString>

#include "port/com.h"
#include "port/ui/gdi.h"
#include "port/visibility.h"

struct IBaseData;

namespace homedeck::stockpanels {

struct StockKey {
  DWORD marketType = 0;
  QString code;
  bool operator==(const StockKey&) const = default;
};

struct StockEntry {
  QString code;
  QString name;
  CRect rect;
};

// Reads "dwMarketType" and "strStockCode" (an absent code gives an empty code); E_POINTER
// without a data object.
ZV_TEST_API HRESULT ReadStockKey(IBaseData* data, StockKey* key);

}  // namespace homedeck::stockpanels
