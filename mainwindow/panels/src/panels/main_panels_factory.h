// The panes the main window hosts, composed: the group page's two lists over the buddy page's
// buddy and recent lists, with the own hover card and the stock panel.
#pragma once

#include <memory>

#include "port/visibility.h"
#include "window/forwarding_panels.h"

class CMiniCard;

namespace homedeck {

class BuddyPanes;
class GroupPanes;

class ZV_TEST_API MainPanelSet final : public ForwardingPanels {
 public:
  // `buddy` serves the buddy and recent lists and the stock panel (the calls this set hands
  // on); `group` the group and discussion lists; `ownCard` is the user's own card.
  MainPanelSet(std::unique_ptr<BuddyPanes> buddy, std::unique_ptr<GroupPanes> group,
               std::unique_ptr<CMiniCard> ownCard);
  ~MainPanelSet() override;

  void CreateGroupPanel(CWnd* parent) override;
  void Layout(const CRect& area) override;
  void Show(Pane pane, bool visible) override;
  void Focus(Pane pane) override;
  void HideAll() override;
  void JoinHallGroup() override;
  void SelectRow(Pane pane, DWORD key) override;
  void CreateDiscussion(DWORD self) override;

  bool OwnCardExists() const override;
  void CreateOwnCard(DWORD uin) override;
  bool OwnCardVisible() const override;
  bool OwnCardHeld() const override;
  CRect OwnCardRect() const override;
  void ShowOwnCard(const CRect& place) override;
  void HideOwnCard() override;

  // The main window's search picked a contact: the buddy list selects it.
  void SelectContact(DWORD uin) { SelectRow(BuddyList, uin); }

 private:
  static bool IsGroupPane(Pane pane) { return pane == GroupList || pane == DiscussionList; }

  std::unique_ptr<GroupPanes> m_group;
  std::unique_ptr<CMiniCard> m_ownCard;
};

// Over the platform's services, with the real hover cards. Made with the main window: the
// panels register their Kernel sinks at construction.
ZV_TEST_API std::unique_ptr<MainPanelSet> NewMainPanels();

}  // namespace homedeck
