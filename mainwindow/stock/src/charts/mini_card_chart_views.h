// The stock mini card's three views: the intraday view, the day K-line view and the finance
// view, each a child of the card showing the card's stock.
#pragma once

#include <memory>

#include "charts/view_links.h"
#include "lists/mini_card_views.h"

class CMiniStockSimulator;
class CMiniStockKLine;
class CMiniStockInfo;

namespace stockcharts {

class ZV_TEST_API MiniCardChartViews final : public homedeck::stock::MiniCardViews {
 public:
  explicit MiniCardChartViews(ViewLinks links = DefaultViewLinks());
  ~MiniCardChartViews() override;

  void CreateViews(CWnd* card) override;
  CWnd* View(int tab) override;
  // Also kept for views made later.
  void SetStock(DWORD stock) override;

 private:
  ViewLinks m_links;
  DWORD m_stock = 0;
  std::unique_ptr<CMiniStockSimulator> m_intraday;
  std::unique_ptr<CMiniStockKLine> m_dayKLine;
  std::unique_ptr<CMiniStockInfo> m_info;
};

}  // namespace stockcharts
