/*
 * Writes a stock key into a data object and looks up its index by sending that object to the
 * reference data.
 */
#include "panel/stock_key.h"

#include "interfaces/stock_reference.h"
#include "shared/base_data.h"

namespace homedeck::stock {

HRESULT WriteStockKey(IBaseData* data, const StockEntry& key) {
  // Only a missing object fails; the results of the two field writes are dropped.
  if (!data) return E_FAIL;
  (void)data->SetDword(u"dwMarketType", key.marketType);
  (void)data->SetStr(u"strStockCode", BaseData::Wide(key.code));
  return S_OK;
}

HRESULT GetStockIndexOfKey(IStockReference* reference, const StockEntry& key, DWORD* index) {
  ComPtr<IBaseData> data;
  if (!reference || !index || !BaseData::CreateData(data.Put())) return E_FAIL;
  (void)WriteStockKey(data.get(), key);
  // Callers see a plain E_FAIL, whatever error the service gave.
  return FAILED(reference->GetStockIndex(data.get(), index)) ? E_FAIL : S_OK;
}

}  // namespace homedeck::stock
