/*
 * Converts stock keys between data objects and ordered sets, and compares two key arrays through
 * those sets. Arrays are read into a StockKeySet, which drops duplicates and sorts by StockKey's
 * order; results are written back as new objects in that order. The comparison operator therefore
 * decides both what counts as a duplicate and how the output is arranged.
 */
#include "stock_keys.h"

#include <algorithm>
#include <iterator>

#include "shared/base_data.h"
#include "shared/field_read.h"

namespace stock {

bool StockKey::operator<(const StockKey& other) const {
  // Market type 1 with code "9" sorts before market type 2 with code "1"; codes matter only within
  // one market type.
  if (marketType != other.marketType) return marketType < other.marketType;
  return std::lexicographical_compare(code.utf16(), code.utf16() + code.size(), other.code.utf16(),
                                      other.code.utf16() + other.code.size());
}

bool StockKeyOf(IBaseData* data, StockKey& key) {
  // When the code is missing, the market type may already have been written, so the key is
  // meaningful only after a true result.
  return data && SUCCEEDED(data->GetDword(u"dwMarketType", &key.marketType)) &&
         BaseData::GetStr(data, u"strStockCode", key.code);
}

ComPtr<IBaseData> NewStockKey(const StockKey& key) {
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return {};
  (void)data->SetDword(u"dwMarketType", key.marketType);
  (void)data->SetStr(u"strStockCode", BaseData::Wide(key.code));
  return data;
}

StockKeySet StockKeysOf(IBaseArray* keys) {
  StockKeySet found;
  const UINT count = BaseData::CountOf(keys);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    StockKey key;
    if (SUCCEEDED(keys->GetData(i, element.Put())) && StockKeyOf(element.get(), key)) found.insert(key);
  }
  return found;
}

ComPtr<IBaseArray> NewStockKeyArray(const StockKeySet& keys) {
  ComPtr<IBaseArray> array;
  if (!BaseData::CreateArray(array.Put())) return {};
  for (const StockKey& key : keys)
    if (const ComPtr<IBaseData> element = NewStockKey(key)) (void)array->AddData(element.get());
  return array;
}

ComPtr<IBaseArray> StockKeyDifference(IBaseArray* oldKeys, IBaseArray* newKeys) {
  const StockKeySet before = StockKeysOf(oldKeys);
  const StockKeySet after = StockKeysOf(newKeys);
  StockKeySet gone;
  StockKeySet added;
  // Both sets share StockKey's order, which set_difference requires. Old {A, B} and new {B, C}
  // give gone {A} and added {C}, returned as A, C.
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::inserter(gone, gone.end()));
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::inserter(added, added.end()));
  ComPtr<IBaseArray> difference = NewStockKeyArray(gone);
  if (!difference) return {};
  for (const StockKey& key : added)
    if (const ComPtr<IBaseData> element = NewStockKey(key)) (void)difference->AddData(element.get());
  return difference;
}

}  // namespace stock
