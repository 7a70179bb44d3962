/*
 * Checks both pointers first, then copies a stock's market type and code from a data object into
 * the caller's key.
 */
#include "questions/stock_key.h"

#include "shared/base_data.h"
#include "shared/field_read.h"

namespace homedeck::stockpanels {

HRESULT ReadStockKey(IBaseData* data, StockKey* key) {
  if (!data || !key) return E_POINTER;
  key->marketType = BaseData::ReadDword(data, u"dwMarketType");
  key->code = BaseData::ReadStr(data, u"strStockCode");
  return S_OK;
}

}  // namespace homedeck::stockpanels
