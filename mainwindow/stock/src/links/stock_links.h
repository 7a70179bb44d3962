// Joins the stock panel's parts: the panel's own-stock sheet, the mini card's views, the day
// chart's indicators and the ask dialog's stock boxes. The module calls it once at start.
#pragma once

#include "port/visibility.h"

namespace homedeck::stock {

ZV_TEST_API void LinkStockParts();

}  // namespace homedeck::stock
