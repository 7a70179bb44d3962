#include "panel/own_stock_sheet.h"

namespace homedeck::stock {

namespace {

OwnStockSheetMaker& maker() {
  static OwnStockSheetMaker instance;
  return instance;
}

}  // namespace

void SetOwnStockSheetMaker(OwnStockSheetMaker value) { maker() = std::move(value); }

const OwnStockSheetMaker& GetOwnStockSheetMaker() { return maker(); }

}  // namespace homedeck::stock
