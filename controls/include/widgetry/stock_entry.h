// A stock named by its market type and code, and its reading from a data object
// ("dwMarketType", "strStockCode").
#pragma once

#include <QString>

#include "port/hresult.h"
#include "port/visibility.h"

struct IBaseData;

struct StockEntry {
  DWORD marketType = 0;
  QString code;
};

// A missing market type keeps the entry's; a missing code gives an empty code. E_FAIL
// without a data object.
[[nodiscard]] ZV_API HRESULT StockEntryFromData(StockEntry& entry, IBaseData* data);
