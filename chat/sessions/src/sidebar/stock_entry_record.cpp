/*
 * Turns a stock entry into the keyed data object and uses that object to ask the reference service
 * for the stock's index.
 */
#include "sidebar/stock_entry_record.h"

#include "interfaces/stock_reference.h"
#include "shared/base_data.h"

namespace talkpane {

HRESULT StockEntryToData(IBaseData* data, const StockEntry& entry) {
  if (!data) return E_FAIL;
  (void)data->SetDword(u"dwMarketType", entry.marketType);
  (void)data->SetStr(u"strStockCode", BaseData::Wide(entry.code));
  return S_OK;
}

HRESULT QueryStockEntry(IStockReference* reference, const StockEntry& entry, DWORD* index) {
  ComPtr<IBaseData> key;
  // The order matters: the service and the new key object are checked before use, and a failure at
  // an earlier step skips the look-up.
  if (!reference || !BaseData::CreateData(key.Put()) || FAILED(StockEntryToData(key.get(), entry)) ||
      FAILED(reference->GetStockIndex(key.get(), index)))
    return E_FAIL;
  return S_OK;
}

}  // namespace talkpane
