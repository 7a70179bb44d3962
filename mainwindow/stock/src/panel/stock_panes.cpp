#include "panel/stock_panes.h"

#include "panel/stock_panel.h"
#include "window/forwarding_panels.h"

namespace homedeck::stock {

namespace {

class StockPanes final : public ForwardingPanels {
 public:
  explicit StockPanes(std::unique_ptr<MainPanels> rest) : ForwardingPanels(std::move(rest)) {}
  // The panel's windows live in the main window, which these panes go with.
  ~StockPanes() override { CStockPanel::Destroy(); }

  // The main window passes itself and the origin (0, 0).
  void EnsureStockPanel(CWnd* parent) override {
    CStockPanel* panel = CStockPanel::Instance();
    if (!panel->created()) panel->Create(parent, 0, 0);
  }
  void LayoutStockPanel(const CRect& area, bool withSearch) override {
    CStockPanel::Instance()->Layout(area, withSearch ? TRUE : FALSE);
  }
  void ShowStockPanel(bool visible) override { CStockPanel::Instance()->Show(visible); }
  void HideStockDropDown() override { CStockPanel::Instance()->HideDropDown(); }
  void FocusStockSearch() override { CStockPanel::Instance()->FocusSearch(); }
  void DestroyStockPanel() override { CStockPanel::Destroy(); }
};

}  // namespace

std::unique_ptr<MainPanels> NewStockPanes(std::unique_ptr<MainPanels> rest) {
  return std::make_unique<StockPanes>(std::move(rest));
}

}  // namespace homedeck::stock
