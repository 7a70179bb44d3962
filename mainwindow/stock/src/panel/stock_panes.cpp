#include "panel/stock_panes.h"

#include <utility>

#include "panel/stock_panel.h"
#include "panel/stock_panel_core.h"
#include "window/forwarding_panels.h"

namespace homedeck::stock {

namespace {

// Owns the stock panel: made on the first stock operation, deleted with the main window's
// panes or when the main window asks.
class StockPanes final : public ForwardingPanels {
 public:
  StockPanes(std::unique_ptr<MainPanels> rest, std::shared_ptr<StockPanelCore> core)
      : ForwardingPanels(std::move(rest)), m_core(std::move(core)) {}

  // The main window passes itself and the origin (0, 0).
  void EnsureStockPanel(CWnd* parent) override {
    if (!Panel().Created()) Panel().Create(parent, 0, 0);
  }
  void LayoutStockPanel(const CRect& area, bool withSearch) override {
    Panel().Layout(area, withSearch ? TRUE : FALSE);
  }
  void ShowStockPanel(bool visible) override { Panel().Show(visible); }
  void HideStockDropDown() override { Panel().HideDropDown(); }
  void FocusStockSearch() override { Panel().FocusSearch(); }
  void DestroyStockPanel() override { m_panel.reset(); }

 private:
  CStockPanel& Panel() {
    if (!m_panel) m_panel = std::make_unique<CStockPanel>(m_core);
    return *m_panel;
  }

  std::shared_ptr<StockPanelCore> m_core;
  std::unique_ptr<CStockPanel> m_panel;
};

}  // namespace

std::unique_ptr<MainPanels> NewStockPanes(std::unique_ptr<MainPanels> rest, std::shared_ptr<StockPanelCore> core) {
  return std::make_unique<StockPanes>(std::move(rest), std::move(core));
}

}  // namespace homedeck::stock
