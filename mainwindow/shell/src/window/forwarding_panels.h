// Main-window panes that hand every call on to the panes after them (`Rest`): the base of
// the panes in a chain that serve a few of the calls themselves and override only those.
#pragma once

#include <memory>

#include "window/main_panels.h"

namespace homedeck {

// Keeps the rest of the chain behind one owning pointer, so destroying the front pane destroys the
// panes after it. A call that a derived class leaves alone passes down unchanged until some pane
// overrides it. A call added to MainPanels needs a forwarder here too; without one it would stop
// at this class instead of reaching the panes behind.
class ForwardingPanels : public MainPanels {
 public:
  // Takes ownership. `rest` must not be null, because the forwarders dereference it without a
  // check.
  explicit ForwardingPanels(std::unique_ptr<MainPanels> rest) : m_rest(std::move(rest)) {}
  ForwardingPanels(const ForwardingPanels&) = delete;
  ForwardingPanels& operator=(const ForwardingPanels&) = delete;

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

  void EnsureStockPanel(CWnd* parent) override { m_rest->EnsureStockPanel(parent); }
  void LayoutStockPanel(const CRect& area, bool withSearch) override { m_rest->LayoutStockPanel(area, withSearch); }
  void ShowStockPanel(bool visible) override { m_rest->ShowStockPanel(visible); }
  void HideStockDropDown() override { m_rest->HideStockDropDown(); }
  void FocusStockSearch() override { m_rest->FocusStockSearch(); }
  void DestroyStockPanel() override { m_rest->DestroyStockPanel(); }

  void ExpandDefaultFolders() override { m_rest->ExpandDefaultFolders(); }
  void RepaintContactList() override { m_rest->RepaintContactList(); }

 protected:
  // For an override that does part of a call itself and hands on the remainder. It gives non-const
  // access even from a const method, and the reference is good for as long as this object lives.
  MainPanels& Rest() const { return *m_rest; }

 private:
  // Set in the constructor and not replaced afterwards.
  std::unique_ptr<MainPanels> m_rest;
};

}  // namespace homedeck
