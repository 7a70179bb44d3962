/*
 * Keeps the sheet maker in the InstalledMaker slot of its type, for the panel to fetch later.
 */
#include "panel/own_stock_sheet.h"

#include "charts/installed_maker.h"

namespace homedeck::stock {

void SetOwnStockSheetMaker(OwnStockSheetMaker maker) { InstalledMaker<OwnStockSheetMaker>::Install(std::move(maker)); }

const OwnStockSheetMaker& GetOwnStockSheetMaker() { return InstalledMaker<OwnStockSheetMaker>::Get(); }

}  // namespace homedeck::stock
