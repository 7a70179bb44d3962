// The group half of the main window's panes: the group page's two lists as the window drives
// them through its panel seam. A panel set forwards its group and discussion calls here.
#pragma once

#include <memory>

#include "port/visibility.h"
#include "window/main_panels.h"

class CMainGroupPanel;
class CWnd;

namespace homedeck {

class ZV_TEST_API GroupPanes {
 public:
  // Over the platform's services.
  GroupPanes();
  explicit GroupPanes(std::unique_ptr<CMainGroupPanel> panel);
  ~GroupPanes();
  GroupPanes(const GroupPanes&) = delete;
  GroupPanes& operator=(const GroupPanes&) = delete;

  void CreateGroupPanel(CWnd* parent);
  void Layout(const CRect& area);
  // GroupList and DiscussionList; other panes are not the group page's.
  void Show(MainPanels::Pane pane, bool visible);
  void Focus(MainPanels::Pane pane);
  void HideAll();
  // The list of the pane makes the row of the group or discussion number current.
  void SelectRow(MainPanels::Pane pane, DWORD key);
  // The member picker for a new discussion, seeded with the own Uin.
  void CreateDiscussion();
  // The main window's hall message: opens or joins the service group.
  void JoinHallGroup();

  CMainGroupPanel& GetPanel() { return *m_panel; }

 private:
  CWnd* GetWindow(MainPanels::Pane pane);
  std::unique_ptr<CMainGroupPanel> m_panel;
};

}  // namespace homedeck
