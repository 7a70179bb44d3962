// The real buddy and recent panels behind the main window's panel seam. The panes serve the
// buddy list and the recent list themselves and hand everything else (group panel, own card,
// stock panel) to `rest`.
#pragma once

#include <memory>

#include "buddy/panel_parts.h"
#include "port/visibility.h"
#include "window/forwarding_panels.h"

class CContactPage;

namespace homedeck {

namespace panels {
class PanelServices;
}

class ZV_TEST_API BuddyPanes final : public ForwardingPanels {
 public:
  BuddyPanes(std::unique_ptr<MainPanels> rest, std::shared_ptr<panels::PanelServices> services,
             panels::CardFactory cards);
  ~BuddyPanes() override;

  void CreateBuddyPanel(CWnd* parent) override;
  bool BuddyPanelExists() const override;
  void LoadBuddyList() override;
  void ReloadRecentList() override;
  void Layout(const CRect& area) override;
  void Show(Pane pane, bool visible) override;
  void Focus(Pane pane) override;
  void HideAll() override;
  // The buddy list selects the contact (the main window's search); the recent list has no
  // such selection.
  void SelectRow(Pane pane, DWORD key) override;

  // The buddy list's default folder expansion, repainted (buddy information has arrived).
  void ExpandDefaultFolders() override;
  // Invalidates the buddy list so that it repaints (display settings changed).
  void RepaintContactList() override;

 private:
  // The window of a pane of this panel while it exists.
  CWnd* Mine(Pane pane) const;
  static bool IsMine(Pane pane) { return pane == BuddyList || pane == RecentList; }

  std::unique_ptr<CContactPage> m_page;
};

// Over the platform's panel services when `services` is null.
ZV_TEST_API std::unique_ptr<BuddyPanes> NewBuddyPanels(std::unique_ptr<MainPanels> rest,
                                                       std::shared_ptr<panels::PanelServices> services = nullptr,
                                                       panels::CardFactory cards = {});

}  // namespace homedeck
