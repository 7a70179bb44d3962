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
  if (m_page->GetSafeHwnd()) (void)m_page->LoadFolders(&m_page->recent());
}

void BuddyPanes::ReloadRecentList() { m_page->ReloadRecentList(); }

void BuddyPanes::Layout(const CRect& area) {
  (void)m_page->Layout(area.left, area.top, area.right, area.bottom);
  rest().Layout(area);
}

void BuddyPanes::Show(Pane pane, bool visible) {
  if (CWnd* window = mine(pane))
    window->ShowWindow(visible ? SW_SHOW : SW_HIDE);
  else if (!isMine(pane))
    rest().Show(pane, visible);
}

void BuddyPanes::Focus(Pane pane) {
  if (CWnd* window = mine(pane))
    window->SetFocus();
  else if (!isMine(pane))
    rest().Focus(pane);
}

void BuddyPanes::HideAll() {
  for (Pane pane : {BuddyList, RecentList}) Show(pane, false);
  rest().HideAll();
}

void BuddyPanes::SelectRow(Pane pane, DWORD key) {
  if (pane == BuddyList)
    m_page->SelectContact(key);
  else if (!isMine(pane))
    rest().SelectRow(pane, key);
}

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
