// The ordering rules of the search result rows: buddies whose name matched before remark
// hits, each part in name order; own-stock hits once per code (the lowest folder's),
// ordered by code then name.
#pragma once

#include <vector>

#include "port/com.h"
#include "widgetry/search_list.h"

struct IBaseArray;
struct IBaseData;

namespace widgetry {

// The locale-aware order the contact lists use.
bool TextLess(const QString& a, const QString& b);
void SortBuddyRows(std::vector<tagSearchItem>& rows);
// The hits left after dropping each hit whose code another hit holds in a lower folder,
// ordered by code, then name.
std::vector<ComPtr<IBaseData>> UniqueStockHits(IBaseArray* hits);

}  // namespace widgetry
