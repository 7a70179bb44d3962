/*
 * Turns the main window's pane calls into calls on one owned group panel, which is itself the
 * group list and holds the discussion list. Showing and focusing go through GetWindow and do
 * nothing until CreateGroupPanel has made the list's window.
 */
#include "group/group_panes.h"

#include "group/main_group_panel.h"

namespace homedeck {

GroupPanes::GroupPanes() : GroupPanes(NewMainGroupPanel()) {}

GroupPanes::GroupPanes(std::unique_ptr<CMainGroupPanel> panel) : m_panel(std::move(panel)) {}

GroupPanes::~GroupPanes() = default;

void GroupPanes::CreateGroupPanel(CWnd* parent) {
  // Once the group list has a window, a repeated call creates nothing.
  if (!m_panel->GetSafeHwnd()) m_panel->Create(parent);
}

void GroupPanes::Layout(const CRect& area) { m_panel->Layout(area); }

CWnd* GroupPanes::GetWindow(MainPanels::Pane pane) {
  CWnd* list = pane == MainPanels::GroupList        ? static_cast<CWnd*>(m_panel.get())
               : pane == MainPanels::DiscussionList ? static_cast<CWnd*>(&m_panel->DiscussList())
                                                    : nullptr;
  // A pane of another page and a list without a window both come back as null, which Show and
  // Focus take as nothing to do.
  return list && list->GetSafeHwnd() ? list : nullptr;
}

void GroupPanes::Show(MainPanels::Pane pane, bool visible) {
  if (CWnd* list = GetWindow(pane)) list->ShowWindow(visible ? SW_SHOW : SW_HIDE);
}

void GroupPanes::Focus(MainPanels::Pane pane) {
  if (CWnd* list = GetWindow(pane)) list->SetFocus();
}

void GroupPanes::HideAll() {
  Show(MainPanels::GroupList, false);
  Show(MainPanels::DiscussionList, false);
}

void GroupPanes::SelectRow(MainPanels::Pane pane, DWORD key) {
  if (pane == MainPanels::GroupList)
    m_panel->SelectGroup(key);
  else if (pane == MainPanels::DiscussionList)
    m_panel->DiscussList().SelectDiscuss(key);
}

void GroupPanes::CreateDiscussion() { (void)m_panel->CreateDiscuss(); }

void GroupPanes::JoinHallGroup() { m_panel->OpenServiceGroup(); }

}  // namespace homedeck
