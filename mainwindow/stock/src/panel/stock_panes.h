// The main window's panes with the real stock panel: the stock operations reach the panel
// these panes own, made over `core`; everything else goes on to `rest`.
#pragma once

#include <memory>

#include "port/visibility.h"
#include "window/main_panels.h"

namespace homedeck::stock {

class StockPanelCore;

ZV_TEST_API std::unique_ptr<MainPanels> NewStockPanes(std::unique_ptr<MainPanels> rest,
                                                      std::shared_ptr<StockPanelCore> core);

}  // namespace homedeck::stock
