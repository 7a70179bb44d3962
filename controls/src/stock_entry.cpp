/*
 * Fills a stock entry from a record: a missing market type keeps the old value, but the old code
 * is always cleared.
 */
#include "widgetry/stock_entry.h"

#include "shared/base_data.h"

HRESULT StockEntryFromData(StockEntry& entry, IBaseData* data) {
  if (!data) return E_FAIL;
  DWORD market = 0;
  if (SUCCEEDED(data->GetDword(u"dwMarketType", &market))) entry.marketType = market;
  entry.code.clear();
  (void)BaseData::GetStr(data, u"strStockCode", entry.code);
  return S_OK;
}
