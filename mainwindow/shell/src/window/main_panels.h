// The panes the main window hosts but does not own the behaviour of: the buddy panel (buddy
// and recent lists), the group panel (group and discussion lists), the user's own hover card
// and the stock panel of the right-hand column. The window drives them through this
// interface only; the program's panes come from the panels (NewMainPanels), and the
// placeholder panes stand in for the stock panel with empty windows of the same identifiers.
#pragma once

#include <memory>

#include "port/types.h"
#include "port/visibility.h"

class CWnd;

namespace homedeck {

class MainPanels {
 public:
  enum Pane { BuddyList, RecentList, GroupList, DiscussionList };

  virtual ~MainPanels() = default;

  // The buddy panel's windows, made at login with the main window as parent.
  virtual void CreateBuddyPanel(CWnd* parent) = 0;
  virtual bool BuddyPanelExists() const = 0;
  virtual void LoadBuddyList() = 0;
  virtual void ReloadRecentList() = 0;
  // The group panel's windows.
  virtual void CreateGroupPanel(CWnd* parent) = 0;
  // Both panels place their lists in the area (left, top, right, bottom).
  virtual void Layout(const CRect& area) = 0;
  virtual void Show(Pane pane, bool visible) = 0;
  virtual void Focus(Pane pane) = 0;
  // The signed-out view: every list hidden.
  virtual void HideAll() = 0;
  // The group panel acts on its row of the hall group (10010).
  virtual void JoinHallGroup() = 0;
  // The pane's list makes the row of the key (the contact's Uin, the group's or the
  // discussion's number) its current row. Panes without such a list ignore it.
  virtual void SelectRow(Pane /*pane*/, DWORD /*key*/) {}
  // The group panel's new discussion: the member picker seeded with the own Uin. Ignored
  // without a group panel.
  virtual void CreateDiscussion(DWORD /*self*/) {}

  // The user's own hover card. Created as the own card of `uin` (template 6021, desktop
  // parent) and loaded; placed in screen coordinates, shown not top-most without activation
  // and reloaded.
  virtual bool OwnCardExists() const = 0;
  virtual void CreateOwnCard(DWORD uin) = 0;
  virtual bool OwnCardVisible() const = 0;
  // The card's own hold flag: set while the card wants to stay open.
  virtual bool OwnCardHeld() const = 0;
  virtual CRect OwnCardRect() const = 0;
  virtual void ShowOwnCard(const CRect& place) = 0;
  virtual void HideOwnCard() = 0;

  // The stock panel (one per process): made on first use with its windows under `parent`.
  virtual void EnsureStockPanel(CWnd* parent) = 0;
  // Laid out in `area`; `withSearch` is the stock-panel flag.
  virtual void LayoutStockPanel(const CRect& area, bool withSearch) = 0;
  // The right-hand column collapses (its windows hide) or expands (they show again and the
  // message strip refreshes).
  virtual void ShowStockPanel(bool visible) = 0;
  // Closes the stock search's drop-down list when it is open.
  virtual void HideStockDropDown() = 0;
  // Gives the stock search box the focus.
  virtual void FocusStockSearch() {}
  // Deletes the stock panel at exit; a later use makes a new one.
  virtual void DestroyStockPanel() {}

  // Buddy information has arrived: the buddy list applies its default folder expansion.
  virtual void ExpandDefaultFolders() {}
  // Display settings changed: the buddy list repaints.
  virtual void RepaintContactList() {}
};

// Empty windows with the lists' control identifiers (10008 buddy list, 10009 recent list
// inside it, 10010 group and discussion lists), a pop-up for the own card and one window for
// the stock panel.
ZV_TEST_API std::unique_ptr<MainPanels> NewPlaceholderPanels();

}  // namespace homedeck
