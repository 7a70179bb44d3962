#include "buddy/buddy_panes.h"
#include "cards/contact_card.h"
#include "cards/panel_cards.h"
#include "group/group_panes.h"
#include "panel/stock_panes.h"
#include "panels/main_panels_factory.h"

namespace homedeck {

MainPanelSet::MainPanelSet(std::unique_ptr<BuddyPanes> buddy, std::unique_ptr<GroupPanes> group,
                           std::unique_ptr<CMiniCard> ownCard)
    : m_buddy(std::move(buddy)), m_group(std::move(group)), m_ownCard(std::move(ownCard)) {}

MainPanelSet::~MainPanelSet() = default;

void MainPanelSet::CreateBuddyPanel(CWnd* parent) { m_buddy->CreateBuddyPanel(parent); }
bool MainPanelSet::BuddyPanelExists() const { return m_buddy->BuddyPanelExists(); }
void MainPanelSet::LoadBuddyList() { m_buddy->LoadBuddyList(); }
void MainPanelSet::ReloadRecentList() { m_buddy->ReloadRecentList(); }

// The group page's lists only: the stand-in group lists below must never be made.
void MainPanelSet::CreateGroupPanel(CWnd* parent) { m_group->CreateGroupPanel(parent); }

void MainPanelSet::Layout(const CRect& area) {
  m_buddy->Layout(area);
  m_group->Layout(area);
}

void MainPanelSet::Show(Pane pane, bool visible) {
  if (isGroupPane(pane))
    m_group->Show(pane, visible);
  else
    m_buddy->Show(pane, visible);
}

void MainPanelSet::Focus(Pane pane) {
  if (isGroupPane(pane))
    m_group->Focus(pane);
  else
    m_buddy->Focus(pane);
}

void MainPanelSet::HideAll() {
  m_buddy->HideAll();
  m_group->HideAll();
}

void MainPanelSet::JoinHallGroup() { m_group->JoinHallGroup(); }

void MainPanelSet::SelectRow(Pane pane, DWORD key) {
  if (isGroupPane(pane))
    m_group->SelectRow(pane, key);
  else
    m_buddy->SelectRow(pane, key);
}

// The group page seeds the picker with the signed-in user's Uin, which is `self`.
void MainPanelSet::CreateDiscussion(DWORD /*self*/) { m_group->CreateDiscussion(); }

bool MainPanelSet::OwnCardExists() const { return m_ownCard->GetSafeHwnd() != nullptr; }

void MainPanelSet::CreateOwnCard(DWORD uin) {
  if (OwnCardExists()) return;
  m_ownCard->m_compact = true;
  m_ownCard->m_uin = uin;
  if (m_ownCard->CreateCard()) m_ownCard->Refresh(TRUE);
}

bool MainPanelSet::OwnCardVisible() const { return OwnCardExists() && m_ownCard->IsWindowVisible(); }

// The card holds itself open while its keep-open timer runs.
bool MainPanelSet::OwnCardHeld() const { return m_ownCard->m_keepOpen != 0; }

CRect MainPanelSet::OwnCardRect() const {
  CRect rect;
  if (OwnCardExists()) m_ownCard->GetWindowRect(&rect);
  return rect;
}

void MainPanelSet::ShowOwnCard(const CRect& place) {
  if (!OwnCardExists()) return;
  m_ownCard->SetWindowPos(HWND_NOTOPMOST, place.left, place.top, place.Width(), place.Height(),
                          SWP_SHOWWINDOW | SWP_NOACTIVATE);
  m_ownCard->Refresh(TRUE);
}

void MainPanelSet::HideOwnCard() { m_ownCard->HideCard(); }

void MainPanelSet::EnsureStockPanel(CWnd* parent) { m_buddy->EnsureStockPanel(parent); }
void MainPanelSet::LayoutStockPanel(const CRect& area, bool withSearch) { m_buddy->LayoutStockPanel(area, withSearch); }
void MainPanelSet::ShowStockPanel(bool visible) { m_buddy->ShowStockPanel(visible); }
void MainPanelSet::HideStockDropDown() { m_buddy->HideStockDropDown(); }
void MainPanelSet::FocusStockSearch() { m_buddy->FocusStockSearch(); }
void MainPanelSet::DestroyStockPanel() { m_buddy->DestroyStockPanel(); }

void MainPanelSet::ExpandDefaultFolders() { m_buddy->ExpandDefaultFolders(); }
void MainPanelSet::RepaintContactList() { m_buddy->RepaintContactList(); }

std::unique_ptr<MainPanelSet> NewMainPanels() {
  auto buddy = NewBuddyPanels(stock::NewStockPanes(NewPlaceholderPanels()), nullptr,
                              [](panels::CardKind kind) { return cards::NewPanelCard(kind); });
  return std::make_unique<MainPanelSet>(std::move(buddy), std::make_unique<GroupPanes>(),
                                        std::make_unique<CMiniCard>());
}

}  // namespace homedeck
