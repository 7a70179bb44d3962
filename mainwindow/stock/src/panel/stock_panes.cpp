#include "panel/stock_panes.h"

#include "panel/stock_panel.h"

namespace homedeck::stock {

namespace {

class StockPanes final : public MainPanels {
 public:
  explicit StockPanes(std::unique_ptr<MainPanels> rest) : m_rest(std::move(rest)) {}
  // The panel's windows live in the main window, which these panes go with.
  ~StockPanes() override { CStockPanel::Destroy(); }

  void CreateBuddyPanel(CWnd* parent) override { m_rest->CreateBuddyPanel(parent); }
  bool BuddyPanelExists() const override { return m_rest->BuddyPanelExists(); }
  void LoadBuddyList() override { m_rest->LoadBuddyList(); }
  void ReloadRecentList() override { m_rest->ReloadRecentList(); }
  void CreateGroupPanel(CWnd* parent) override { m_rest->CreateGroupPanel(parent); }
  void Layout(const CRect& area) override { m_rest->Layout(area); }
  void Show(Pane pane, bool visible) override { m_rest->Show(pane, visible); }
  void Focus(Pane pane) override { m_rest->Focus(pane); }
  void HideAll() override { m_rest->HideAll(); }
  void JoinHallGroup() override { m_rest->JoinHallGroup(); }
  void SelectRow(Pane pane, DWORD key) override { m_rest->SelectRow(pane, key); }
  void CreateDiscussion(DWORD self) override { m_rest->CreateDiscussion(self); }
  bool OwnCardExists() const override { return m_rest->OwnCardExists(); }
  void CreateOwnCard(DWORD uin) override { m_rest->CreateOwnCard(uin); }
  bool OwnCardVisible() const override { return m_rest->OwnCardVisible(); }
  bool OwnCardHeld() const override { return m_rest->OwnCardHeld(); }
  CRect OwnCardRect() const override { return m_rest->OwnCardRect(); }
  void ShowOwnCard(const CRect& place) override { m_rest->ShowOwnCard(place); }
  void HideOwnCard() override { m_rest->HideOwnCard(); }
  void ExpandDefaultFolders() override { m_rest->ExpandDefaultFolders(); }
  void RepaintContactList() override { m_rest->RepaintContactList(); }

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

 private:
  std::unique_ptr<MainPanels> m_rest;
};

}  // namespace

std::unique_ptr<MainPanels> NewStockPanes(std::unique_ptr<MainPanels> rest) {
  return std::make_unique<StockPanes>(std::move(rest));
}

}  // namespace homedeck::stock
