// Stock keys ("dwMarketType", "strStockCode") as the own-stock classes compare, collect and
// hand them out.
#pragma once

#include <set>

#include <QString>

#include "port/com.h"
#include "port/visibility.h"

struct IBaseArray;
struct IBaseData;

namespace stock {

struct StockKey {
  DWORD marketType = 0;
  QString code;

  bool operator==(const StockKey& other) const = default;
  // By market type, then by code unit by code unit (unsigned 16-bit values).
  bool operator<(const StockKey& other) const;
};

using StockKeySet = std::set<StockKey>;

// The field of a stored record that holds its array of key objects.
inline constexpr const char16_t* kStoredKeysField = u"arrKeyList";

// The key of a data object holding "dwMarketType" and "strStockCode"; FALSE when either is
// missing.
bool StockKeyOf(IBaseData* data, StockKey& key);
// A new data object holding the key; null when none could be made.
ComPtr<IBaseData> NewStockKey(const StockKey& key);
// The keys of an array of key objects; elements that are no key are left out.
StockKeySet StockKeysOf(IBaseArray* keys);
// A new array of new key objects, in the set's order; null when none could be made.
ComPtr<IBaseArray> NewStockKeyArray(const StockKeySet& keys);
// The old keys not among the new, then the new keys not among the old, each run in key order
// and as new key objects. Either array may be missing.
ZV_TEST_API ComPtr<IBaseArray> StockKeyDifference(IBaseArray* oldKeys, IBaseArray* newKeys);

}  // namespace stock
