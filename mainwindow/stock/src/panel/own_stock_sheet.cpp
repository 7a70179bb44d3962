#include "panel/own_stock_sheet.h"

namespace homedeck::stock {

namespace {

OwnStockSheetMaker& Maker() {
  static OwnStockSheetMaker instance;
  return instance;
}

}  // namespace

void SetOwnStockSheetMaker(OwnStockSheetMaker value) { Maker() = std::move(value); }

const OwnStockSheetMaker& GetOwnStockSheetMaker() { return Maker(); }

}  // namespace homedeck::stock
