/*
 * Builds the card's three child windows and hands them the card's stock. Each one is constructed,
 * created and only then given its stock, so views made after SetStock start with the stored one. A
 * view whose window cannot be created stays null, and SetStock passes over it.
 */
#include "charts/mini_card_chart_views.h"

#include "charts/mini_stock_info.h"
#include "charts/mini_stock_kline.h"
#include "charts/mini_stock_simulator.h"

namespace stockcharts {

namespace {

template <typename View>
std::unique_ptr<View> MakeView(CWnd* card, const ViewLinks& links, DWORD stock) {
  auto view = std::make_unique<View>(card, links);
  if (!view->Create(View::kTemplate, card)) return nullptr;
  view->OpenStock(stock);
  return view;
}

}  // namespace

MiniCardChartViews::MiniCardChartViews(ViewLinks links) : m_links(std::move(links)) {}

// Defaulted here, where the view classes are complete; the header only declares them, and
// unique_ptr needs the full type to delete.
MiniCardChartViews::~MiniCardChartViews() = default;

void MiniCardChartViews::CreateViews(CWnd* card) {
  m_intraday = MakeView<CMiniStockSimulator>(card, m_links, m_stock);
  m_dayKLine = MakeView<CMiniStockKLine>(card, m_links, m_stock);
  m_info = MakeView<CMiniStockInfo>(card, m_links, m_stock);
}

CWnd* MiniCardChartViews::View(int tab) {
  switch (tab) {
    case kIntraday:
      return m_intraday.get();
    case kDayKLine:
      return m_dayKLine.get();
    case kInfo:
      return m_info.get();
    default:
      return nullptr;
  }
}

void MiniCardChartViews::SetStock(DWORD stock) {
  m_stock = stock;
  if (m_intraday) m_intraday->OpenStock(stock);
  if (m_dayKLine) m_dayKLine->OpenStock(stock);
  if (m_info) m_info->OpenStock(stock);
}

}  // namespace stockcharts
