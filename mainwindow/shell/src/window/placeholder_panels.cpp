// Stand-in panes until the contact, group and stock panels arrive: plain child windows with
// the lists' identifiers, placed and shown as the real panels would be.
#include <array>

#include "port/ui/wnd.h"
#include "window/main_panels.h"

using namespace Qt::StringLiterals;

namespace homedeck {

namespace {

constexpr UINT kBuddyListId = 10008;
constexpr UINT kRecentListId = 10009;
// Shared by the group and the discussion list, so a lookup by id cannot tell the two apart; the
// code here goes by Pane.
constexpr UINT kGroupListId = 10010;
constexpr DWORD kListStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_VSCROLL | WS_TABSTOP;
constexpr CSize kCardSize{280, 210};

// Placing, showing, focusing or destroying a window that does not exist does nothing, so callers
// need not check first. The create calls likewise leave a window alone that is already there.
class PlaceholderPanels final : public MainPanels {
 public:
  void CreateBuddyPanel(CWnd* parent) override {
    Create(PaneWnd(BuddyList), parent, kBuddyListId, kListStyle | WS_CLIPCHILDREN);
    // The recent list is a child of the buddy list, so the buddy list must be created first. Its
    // own visible style lets it appear as soon as its parent is shown.
    Create(PaneWnd(RecentList), &PaneWnd(BuddyList), kRecentListId, WS_CHILD | WS_VISIBLE);
  }
  bool BuddyPanelExists() const override { return m_panes[BuddyList].GetSafeHwnd() != nullptr; }
  void LoadBuddyList() override {}
  void ReloadRecentList() override {}
  void CreateGroupPanel(CWnd* parent) override {
    Create(PaneWnd(GroupList), parent, kGroupListId, kListStyle);
    Create(PaneWnd(DiscussionList), parent, kGroupListId, kListStyle);
  }
  void Layout(const CRect& area) override {
    // Both panels put their lists at (left + 1, top + 171) down to 40 above the bottom.
    const CRect list(area.left + 1, area.top + 171, area.right, area.bottom - 40);
    // An area of (0, 0, 280, 600) gives these lists (1, 171, 280, 560). They share one place, so
    // the caller chooses with Show which of them is seen.
    for (Pane p : {BuddyList, GroupList, DiscussionList})
      if (PaneWnd(p).GetSafeHwnd()) PaneWnd(p).MoveWindow(list);
    // Child coordinates count from the buddy list's corner, hence the start at (0, 0); in the same
    // example the size is 279 x 389.
    if (PaneWnd(RecentList).GetSafeHwnd()) PaneWnd(RecentList).MoveWindow(CRect(0, 0, list.Width(), list.Height()));
  }
  void Show(Pane p, bool visible) override {
    if (PaneWnd(p).GetSafeHwnd()) PaneWnd(p).ShowWindow(visible ? SW_SHOW : SW_HIDE);
  }
  void Focus(Pane p) override {
    if (PaneWnd(p).GetSafeHwnd()) PaneWnd(p).SetFocus();
  }
  void HideAll() override {
    for (Pane p : {BuddyList, RecentList, GroupList, DiscussionList}) Show(p, false);
  }

  void JoinHallGroup() override {}

  bool OwnCardExists() const override { return m_card.GetSafeHwnd() != nullptr; }
  // The card is a popup without a parent and starts hidden; the number passed in is not used.
  void CreateOwnCard(DWORD) override {
    if (!m_card.GetSafeHwnd())
      m_card.CreateEx(0, u"MiniCard"_s, {}, WS_POPUP, CRect(CPoint(0, 0), kCardSize), nullptr, 0);
  }
  bool OwnCardVisible() const override { return m_card.GetSafeHwnd() && m_card.IsWindowVisible(); }
  bool OwnCardHeld() const override { return false; }
  CRect OwnCardRect() const override {
    CRect rect;
    if (m_card.GetSafeHwnd()) m_card.GetWindowRect(&rect);
    return rect;
  }
  void ShowOwnCard(const CRect& place) override {
    if (!m_card.GetSafeHwnd()) return;
    m_card.MoveWindow(place);
    // SW_SHOWNA shows the card without activating it, so the active window stays active.
    m_card.ShowWindow(SW_SHOWNA);
  }
  void HideOwnCard() override {
    if (m_card.GetSafeHwnd()) m_card.ShowWindow(SW_HIDE);
  }

  void EnsureStockPanel(CWnd* parent) override {
    // Visible from the start but with an empty rectangle, so nothing is seen until
    // LayoutStockPanel gives it an area.
    if (!m_stock.GetSafeHwnd()) m_stock.CreateEx(0, u"StockPanel"_s, {}, WS_CHILD | WS_VISIBLE, RECT{}, parent, 0);
  }
  void LayoutStockPanel(const CRect& area, bool) override {
    if (m_stock.GetSafeHwnd()) m_stock.MoveWindow(area);
  }
  void ShowStockPanel(bool visible) override {
    if (m_stock.GetSafeHwnd()) m_stock.ShowWindow(visible ? SW_SHOWNA : SW_HIDE);
  }
  void HideStockDropDown() override {}
  // Once the window is destroyed its handle is null again, and EnsureStockPanel can make a new
  // panel.
  void DestroyStockPanel() override {
    if (m_stock.GetSafeHwnd()) m_stock.DestroyWindow();
  }

 private:
  // The Pane value is the index into m_panes, so it must stay below 4.
  CWnd& PaneWnd(Pane p) { return m_panes[std::size_t(p)]; }
  static void Create(CWnd& window, CWnd* parent, UINT id, DWORD style) {
    if (!window.GetSafeHwnd()) window.CreateEx(0, u"PlaceholderList"_s, {}, style, RECT{}, parent, id);
  }

  std::array<CWnd, 4> m_panes;
  CWnd m_card;
  CWnd m_stock;
};

}  // namespace

std::unique_ptr<MainPanels> NewPlaceholderPanels() { return std::make_unique<PlaceholderPanels>(); }

}  // namespace homedeck
