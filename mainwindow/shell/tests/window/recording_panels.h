// Placeholder panes that also record what the main window asked of the stock panel, the
// group panel and the buddy list.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "window/forwarding_panels.h"

namespace window_test {

// Lets a test check which panel calls were made, even after the panels object has been handed
// away, because RecordingPanels writes into a PanelRecord held through a shared_ptr. Some
// overrides note the call and then pass it on through ForwardingPanels to the placeholder panels;
// others only note it, so the call ends there. A field holds a running count, the latest value, or
// a list in call order.
struct PanelRecord {
  // Stays empty until the first LayoutStockPanel, so "never laid out" differs from an empty
  // rectangle.
  std::optional<CRect> area;
  bool withSearch = false;
  std::optional<bool> visible;
  int dropDownsClosed = 0;
  int searchFocuses = 0;
  int hallJoins = 0;
  DWORD cardUin = 0;
  // An input rather than a recording: OwnCardHeld returns it and CreateOwnCard does not set it, so
  // a test sets it itself.
  bool cardHeld = false;
  std::vector<std::pair<homedeck::MainPanels::Pane, DWORD>> selectedRows;
  std::vector<DWORD> discussionsCreated;
  int stockPanelsDestroyed = 0;
  int folderExpansions = 0;
  int contactListRepaints = 0;
  int buddyListLoads = 0;
  int recentListReloads = 0;
  std::vector<homedeck::MainPanels::Pane> focused;
};

class RecordingPanels final : public homedeck::ForwardingPanels {
 public:
  // The record must not be null, since the overrides dereference it without a check.
  explicit RecordingPanels(std::shared_ptr<PanelRecord> record)
      : ForwardingPanels(homedeck::NewPlaceholderPanels()), m_record(std::move(record)) {}

  void LoadBuddyList() override { ++m_record->buddyListLoads; }
  void ReloadRecentList() override { ++m_record->recentListReloads; }
  void Focus(Pane pane) override {
    m_record->focused.push_back(pane);
    ForwardingPanels::Focus(pane);
  }
  void JoinHallGroup() override { ++m_record->hallJoins; }
  void CreateOwnCard(DWORD uin) override {
    m_record->cardUin = uin;
    ForwardingPanels::CreateOwnCard(uin);
  }
  bool OwnCardHeld() const override { return m_record->cardHeld; }
  void LayoutStockPanel(const CRect& area, bool withSearch) override {
    m_record->area = area;
    m_record->withSearch = withSearch;
    ForwardingPanels::LayoutStockPanel(area, withSearch);
  }
  void ShowStockPanel(bool visible) override {
    m_record->visible = visible;
    ForwardingPanels::ShowStockPanel(visible);
  }
  void HideStockDropDown() override { ++m_record->dropDownsClosed; }
  void FocusStockSearch() override { ++m_record->searchFocuses; }
  void SelectRow(Pane pane, DWORD key) override { m_record->selectedRows.emplace_back(pane, key); }
  void CreateDiscussion(DWORD self) override { m_record->discussionsCreated.push_back(self); }
  void DestroyStockPanel() override {
    ++m_record->stockPanelsDestroyed;
    ForwardingPanels::DestroyStockPanel();
  }
  void ExpandDefaultFolders() override { ++m_record->folderExpansions; }
  void RepaintContactList() override { ++m_record->contactListRepaints; }

 private:
  std::shared_ptr<PanelRecord> m_record;
};

}  // namespace window_test
