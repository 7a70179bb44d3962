#include "buddy/buddy_panes.h"

#include "buddy/contact_page.h"
#include "buddy/panel_services.h"

namespace homedeck {

BuddyPanes::BuddyPanes(std::unique_ptr<MainPanels> rest, std::shared_ptr<panels::PanelServices> services,
                       panels::CardFactory cards)
    : m_rest(std::move(rest)), m_page(std::make_unique<CContactPage>(std::move(services), std::move(cards))) {}

BuddyPanes::~BuddyPanes() = default;

void BuddyPanes::CreateBuddyPanel(CWnd* parent) { (void)m_page->Create(parent); }

bool BuddyPanes::BuddyPanelExists() const { return m_page->GetSafeHwnd() != nullptr; }

void BuddyPanes::LoadBuddyList() {
  if (m_page->GetSafeHwnd()) (void)m_page->LoadFolders(&m_page->recent());
}

void BuddyPanes::ReloadRecentList() { m_page->ReloadRecentList(); }

void BuddyPanes::CreateGroupPanel(CWnd* parent) { m_rest->CreateGroupPanel(parent); }

void BuddyPanes::Layout(const CRect& area) {
  (void)m_page->Layout(area.left, area.top, area.right, area.bottom);
  m_rest->Layout(area);
}

void BuddyPanes::Show(Pane pane, bool visible) {
  if (CWnd* window = mine(pane))
    window->ShowWindow(visible ? SW_SHOW : SW_HIDE);
  else if (!isMine(pane))
    m_rest->Show(pane, visible);
}

void BuddyPanes::Focus(Pane pane) {
  if (CWnd* window = mine(pane))
    window->SetFocus();
  else if (!isMine(pane))
    m_rest->Focus(pane);
}

void BuddyPanes::HideAll() {
  for (Pane pane : {BuddyList, RecentList}) Show(pane, false);
  m_rest->HideAll();
}

void BuddyPanes::JoinHallGroup() { m_rest->JoinHallGroup(); }

void BuddyPanes::SelectRow(Pane pane, DWORD key) {
  if (pane == BuddyList)
    m_page->SelectContact(key);
  else if (!isMine(pane))
    m_rest->SelectRow(pane, key);
}

void BuddyPanes::CreateDiscussion(DWORD self) { m_rest->CreateDiscussion(self); }

bool BuddyPanes::OwnCardExists() const { return m_rest->OwnCardExists(); }
void BuddyPanes::CreateOwnCard(DWORD uin) { m_rest->CreateOwnCard(uin); }
bool BuddyPanes::OwnCardVisible() const { return m_rest->OwnCardVisible(); }
bool BuddyPanes::OwnCardHeld() const { return m_rest->OwnCardHeld(); }
CRect BuddyPanes::OwnCardRect() const { return m_rest->OwnCardRect(); }
void BuddyPanes::ShowOwnCard(const CRect& place) { m_rest->ShowOwnCard(place); }
void BuddyPanes::HideOwnCard() { m_rest->HideOwnCard(); }

void BuddyPanes::EnsureStockPanel(CWnd* parent) { m_rest->EnsureStockPanel(parent); }
void BuddyPanes::LayoutStockPanel(const CRect& area, bool withSearch) { m_rest->LayoutStockPanel(area, withSearch); }
void BuddyPanes::ShowStockPanel(bool visible) { m_rest->ShowStockPanel(visible); }
void BuddyPanes::HideStockDropDown() { m_rest->HideStockDropDown(); }
void BuddyPanes::FocusStockSearch() { m_rest->FocusStockSearch(); }
void BuddyPanes::DestroyStockPanel() { m_rest->DestroyStockPanel(); }

void BuddyPanes::ExpandDefaultFolders() {
  m_page->UpdateFolderFlags();
  if (m_page->GetSafeHwnd()) m_page->Invalidate();
}

void BuddyPanes::RepaintContactList() {
  if (m_page->GetSafeHwnd()) m_page->Invalidate();
}

CWnd* BuddyPanes::mine(Pane pane) const {
  CWnd* window = pane == BuddyList    ? static_cast<CWnd*>(m_page.get())
                 : pane == RecentList ? static_cast<CWnd*>(&m_page->recent())
                                      : nullptr;
  return window && window->GetSafeHwnd() ? window : nullptr;
}

std::unique_ptr<BuddyPanes> NewBuddyPanels(std::unique_ptr<MainPanels> rest,
                                           std::shared_ptr<panels::PanelServices> services, panels::CardFactory cards) {
  if (!services) services = panels::NewCorePanelServices();
  return std::make_unique<BuddyPanes>(std::move(rest), std::move(services), std::move(cards));
}

}  // namespace homedeck
