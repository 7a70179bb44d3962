#include "buddy/buddy_panes.h"

#include "buddy/contact_page.h"
#include "buddy/panel_services.h"

namespace homedeck {

BuddyPanes::BuddyPanes(std::unique_ptr<MainPanels> rest, std::shared_ptr<panels::PanelServices> services,
                       panels::CardFactory cards)
    : ForwardingPanels(std::move(rest)),
      m_page(std::make_unique<CContactPage>(std::move(services), std::move(cards))) {}

BuddyPanes::~BuddyPanes() = default;

void BuddyPanes::CreateBuddyPanel(CWnd* parent) { (void)m_page->Create(parent); }

bool BuddyPanes::BuddyPanelExists() const { return m_page->GetSafeHwnd() != nullptr; }

void BuddyPanes::LoadBuddyList() {
  if (m_page->GetSafeHwnd()) (void)m_page->LoadFolders(&m_page->GetRecent());
}

void BuddyPanes::ReloadRecentList() { m_page->ReloadRecentList(); }

void BuddyPanes::Layout(const CRect& area) {
  (void)m_page->Layout(area.left, area.top, area.right, area.bottom);
  Rest().Layout(area);
}

void BuddyPanes::Show(Pane pane, bool visible) {
  if (CWnd* window = Mine(pane))
    window->ShowWindow(visible ? SW_SHOW : SW_HIDE);
  else if (!IsMine(pane))
    Rest().Show(pane, visible);
}

void BuddyPanes::Focus(Pane pane) {
  if (CWnd* window = Mine(pane))
    window->SetFocus();
  else if (!IsMine(pane))
    Rest().Focus(pane);
}

void BuddyPanes::HideAll() {
  for (Pane pane : {BuddyList, RecentList}) Show(pane, false);
  Rest().HideAll();
}

void BuddyPanes::SelectRow(Pane pane, DWORD key) {
  if (pane == BuddyList)
    m_page->SelectContact(key);
  else if (!IsMine(pane))
    Rest().SelectRow(pane, key);
}

void BuddyPanes::ExpandDefaultFolders() {
  m_page->UpdateFolderFlags();
  if (m_page->GetSafeHwnd()) m_page->Invalidate();
}

void BuddyPanes::RepaintContactList() {
  if (m_page->GetSafeHwnd()) m_page->Invalidate();
}

CWnd* BuddyPanes::Mine(Pane pane) const {
  CWnd* window = pane == BuddyList    ? static_cast<CWnd*>(m_page.get())
                 : pane == RecentList ? static_cast<CWnd*>(&m_page->GetRecent())
                                      : nullptr;
  return window && window->GetSafeHwnd() ? window : nullptr;
}

std::unique_ptr<BuddyPanes> NewBuddyPanels(std::unique_ptr<MainPanels> rest,
                                           std::shared_ptr<panels::PanelServices> services, panels::CardFactory cards) {
  if (!services) services = panels::NewCorePanelServices();
  return std::make_unique<BuddyPanes>(std::move(rest), std::move(services), std::move(cards));
}

}  // namespace homedeck
