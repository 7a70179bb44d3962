// Placeholder panes that also record what the main window asked of the stock panel, the
// group panel and the buddy list.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "window/main_panels.h"

namespace window_test {

struct PanelRecord {
  std::optional<CRect> area;
  bool withSearch = false;
  std::optional<bool> visible;
  int dropDownsClosed = 0;
  int searchFocuses = 0;
  int hallJoins = 0;
  DWORD cardUin = 0;
  bool cardHeld = false;
  std::vector<std::pair<homedeck::MainPanels::Pane, DWORD>> selectedRows;
  std::vector<DWORD> discussionsCreated;
  int stockPanelsDestroyed = 0;
  int folderExpansions = 0;
  int contactListRepaints = 0;
};

class RecordingPanels final : public homedeck::MainPanels {
 public:
  explicit RecordingPanels(std::shared_ptr<PanelRecord> record)
      : m_inner(homedeck::NewPlaceholderPanels()), m_record(std::move(record)) {}

  void CreateBuddyPanel(CWnd* parent) override { m_inner->CreateBuddyPanel(parent); }
  bool BuddyPanelExists() const override { return m_inner->BuddyPanelExists(); }
  void LoadBuddyList() override { m_inner->LoadBuddyList(); }
  void ReloadRecentList() override { m_inner->ReloadRecentList(); }
  void CreateGroupPanel(CWnd* parent) override { m_inner->CreateGroupPanel(parent); }
  void Layout(const CRect& area) override { m_inner->Layout(area); }
  void Show(Pane pane, bool visible) override { m_inner->Show(pane, visible); }
  void Focus(Pane pane) override { m_inner->Focus(pane); }
  void HideAll() override { m_inner->HideAll(); }
  void JoinHallGroup() override { ++m_record->hallJoins; }
  bool OwnCardExists() const override { return m_inner->OwnCardExists(); }
  void CreateOwnCard(DWORD uin) override {
    m_record->cardUin = uin;
    m_inner->CreateOwnCard(uin);
  }
  bool OwnCardVisible() const override { return m_inner->OwnCardVisible(); }
  bool OwnCardHeld() const override { return m_record->cardHeld; }
  CRect OwnCardRect() const override { return m_inner->OwnCardRect(); }
  void ShowOwnCard(const CRect& place) override { m_inner->ShowOwnCard(place); }
  void HideOwnCard() override { m_inner->HideOwnCard(); }
  void EnsureStockPanel(CWnd* parent) override { m_inner->EnsureStockPanel(parent); }
  void LayoutStockPanel(const CRect& area, bool withSearch) override {
    m_record->area = area;
    m_record->withSearch = withSearch;
    m_inner->LayoutStockPanel(area, withSearch);
  }
  void ShowStockPanel(bool visible) override {
    m_record->visible = visible;
    m_inner->ShowStockPanel(visible);
  }
  void HideStockDropDown() override { ++m_record->dropDownsClosed; }
  void FocusStockSearch() override { ++m_record->searchFocuses; }
  void SelectRow(Pane pane, DWORD key) override { m_record->selectedRows.emplace_back(pane, key); }
  void CreateDiscussion(DWORD self) override { m_record->discussionsCreated.push_back(self); }
  void DestroyStockPanel() override {
    ++m_record->stockPanelsDestroyed;
    m_inner->DestroyStockPanel();
  }
  void ExpandDefaultFolders() override { ++m_record->folderExpansions; }
  void RepaintContactList() override { ++m_record->contactListRepaints; }

 private:
  std::unique_ptr<homedeck::MainPanels> m_inner;
  std::shared_ptr<PanelRecord> m_record;
};

}  // namespace window_test
