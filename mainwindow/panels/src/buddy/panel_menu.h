// A skinned context menu of the contact panels: items whose texts are resource strings, run at
// a screen point in return-command mode without notification.
#pragma once

#include <memory>

#include <QString>

#include "lookkit/menu_xp.h"

class CWnd;

namespace homedeck::panels {

class PanelServices;

class PanelMenu {
 public:
  explicit PanelMenu(PanelServices& services);

  void Add(UINT id, const QString& key, bool grayed = false, bool checked = false);
  // An item showing `text` itself (names rather than resource keys).
  void AddTextItem(UINT id, const QString& text);
  // A sub-menu item holding `sub`; the menu takes the sub-menu.
  void AddPopup(std::unique_ptr<PanelMenu> sub, UINT id, const QString& key, bool grayed = false);
  void AddSeparator();
  bool Empty() const { return m_count == 0; }
  // The chosen command, 0 for none.
  UINT Run(CWnd* owner, POINT screen);

 private:
  PanelServices& m_services;
  std::unique_ptr<CMenuXP> m_menu;
  int m_count = 0;
};

}  // namespace homedeck::panels
