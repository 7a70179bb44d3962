/*
 * Builds an owner-drawn popup menu item by item, then runs it at a screen point and hands the
 * chosen command back as the return value.
 */
#include "buddy/panel_menu.h"

#include "buddy/panel_services.h"
#include "port/ui/wnd.h"

namespace homedeck::panels {

PanelMenu::PanelMenu(PanelServices& services) : m_services(services), m_menu(std::make_unique<CMenuXP>()) {
  m_menu->CreatePopupMenu();
}

void PanelMenu::Add(UINT id, const QString& key, bool grayed, bool checked) {
  const UINT flags = MF_OWNERDRAW | (grayed ? MF_GRAYED : 0) | (checked ? MF_CHECKED : 0);
  m_menu->AppendODMenu(flags, new CMenuXPText(id, m_services.Text(key)));
  ++m_count;
}

void PanelMenu::AddTextItem(UINT id, const QString& text) {
  m_menu->AppendODMenu(MF_OWNERDRAW, new CMenuXPText(id, text));
  ++m_count;
}

void PanelMenu::AddPopup(std::unique_ptr<PanelMenu> sub, UINT id, const QString& key, bool grayed) {
  const UINT flags = MF_OWNERDRAW | MF_POPUP | (grayed ? MF_GRAYED : 0);
  // release() gives up the sub-menu's CMenuXP, so destroying `sub` does not delete the menu
  // attached here.
  m_menu->AppendODPopup(flags, sub->m_menu.release(), new CMenuXPText(id, m_services.Text(key)));
  ++m_count;
}

// Separators leave m_count alone, so a menu holding nothing else still reports Empty().
void PanelMenu::AddSeparator() { m_menu->AppendSeparator(); }

UINT PanelMenu::Run(CWnd* owner, POINT screen) {
  return UINT(*m_menu->TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, owner));
}

}  // namespace homedeck::panels
