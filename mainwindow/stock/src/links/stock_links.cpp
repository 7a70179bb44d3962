/*
 * Hands maker functions to the parts that need objects from elsewhere in the module, so those
 * parts need not know the concrete classes. LinkStockParts only stores the makers; the objects are
 * built when a maker is called. It therefore has to run before the first of them is wanted.
 */
#include "links/stock_links.h"

#include "charts/mini_card_chart_views.h"
#include "charts/view_links.h"
#include "lists/day_kline_indicators.h"
#include "lists/self_stk_list_sheet.h"
#include "panel/ask_stock_controls.h"
#include "panel/own_stock_sheet.h"
#include "panel/self_stk_sort_bar.h"
#include "panel/stock_panel_core.h"
#include "panel/stock_tab_panel.h"

namespace homedeck::stock {

namespace {

// The sheet's index header shows the figures the panel's sort bar shows.
CSelfStkHeader::IndexQuote FormatIndexQuote(DWORD market, const QString& code, const QString& name) {
  CSelfStkHeader::IndexQuote quote;
  // Filled in first because the call below receives the name by reference along with the figures,
  // and its result is ignored.
  quote.name = name;
  (void)GetKeyShowText(StockEntry{market, code}, quote.price, quote.change, quote.changeValue, quote.name);
  return quote;
}

std::unique_ptr<OwnStockSheet> MakeOwnStockSheet(CStockTabPanel& tabs) {
  std::shared_ptr<StockPanelCore> core = tabs.Core();
  // The captured shared pointer keeps the panel core alive for as long as the sheet holds this
  // service source.
  ServiceSource services = [core](REFIID riid, void** service) { return core->GetService(riid, service); };
  auto sheet = std::make_unique<CSelfStkListSheet>(std::move(services), std::make_unique<CSelfStkSortBar>(core));
  sheet->Header().formatIndexQuote = FormatIndexQuote;
  return sheet;
}

}  // namespace

void LinkStockParts() {
  SetOwnStockSheetMaker(MakeOwnStockSheet);
  SetMiniCardViewsFactory([] { return std::make_unique<stockcharts::MiniCardChartViews>(); });
  questions::SetAskStockBoxesMaker([] { return std::make_unique<CAskStockControls>(); });
  // The stock index is not needed, since the calculators work from the records alone.
  stockcharts::SetDayIndicatorMaker([](DWORD, IBaseArray* records) -> std::unique_ptr<stockcharts::DayIndicators> {
    return DayKLineIndicators::Bind(records);
  });
}

}  // namespace homedeck::stock
