// Answers every pop-up menu with a chosen command while it lives, and keeps what each menu
// showed (skinned items with their command, text and state, sub-menus nested), where it opened
// and with which flags. What a test sets in whileOpen runs while the menu is open, inside an event
// loop of the menu's own, as a real menu's events do.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "lookkit/menu_xp.h"
#include "port/ui/menu.h"
#include "testing/nested_loop.h"

namespace testing_ui {

struct MenuEntry {
  UINT id = 0;
  QString text;
  UINT state = 0;  // MF_CHECKED, MF_GRAYED, ...
  std::vector<MenuEntry> sub;
};

class ScriptedMenus final : public port::ui::PopupMenuRunner {
 public:
  struct Shown {
    std::vector<MenuEntry> entries;
    POINT at{};
    CWnd* owner = nullptr;
  };

  ScriptedMenus() : m_previous(port::ui::SetPopupMenuRunner(this)) {}
  ~ScriptedMenus() override { port::ui::SetPopupMenuRunner(m_previous); }
  ScriptedMenus(const ScriptedMenus&) = delete;
  ScriptedMenus& operator=(const ScriptedMenus&) = delete;

  UINT Run(CMenu& menu, POINT screen, CWnd* owner) override {
    shown.push_back({read(menu), screen, owner});
    if (whileOpen) testing_support::RunInNestedLoop(whileOpen);
    return choice;
  }

  // The commands of the last menu in order, sub-menu entries after their parent.
  std::vector<UINT> lastIds() const {
    std::vector<UINT> ids;
    if (!shown.empty()) collect(shown.back().entries, ids);
    return ids;
  }
  const MenuEntry* find(UINT id) const { return shown.empty() ? nullptr : findIn(shown.back().entries, id); }

  UINT choice = 0;  // what every menu answers (0: nothing chosen)
  std::function<void()> whileOpen;
  std::vector<Shown> shown;

 private:
  static std::vector<MenuEntry> read(CMenu& menu) {
    std::vector<MenuEntry> entries;
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
      MenuEntry entry;
      entry.state = menu.GetMenuState(i, MF_BYPOSITION);
      if (const auto* item = reinterpret_cast<const CMenuXPItem*>(menu.GetMenuItemData(i, MF_BYPOSITION));
          item && item->IsMyData()) {
        entry.id = item->m_dwID;
        entry.text = item->m_strText;
      }
      if (CMenu* sub = menu.GetSubMenu(int(i))) entry.sub = read(*sub);
      entries.push_back(entry);
    }
    return entries;
  }
  static void collect(const std::vector<MenuEntry>& entries, std::vector<UINT>& ids) {
    for (const MenuEntry& entry : entries) {
      ids.push_back(entry.id);
      collect(entry.sub, ids);
    }
  }
  static const MenuEntry* findIn(const std::vector<MenuEntry>& entries, UINT id) {
    for (const MenuEntry& entry : entries) {
      if (entry.id == id) return &entry;
      if (const MenuEntry* found = findIn(entry.sub, id)) return found;
    }
    return nullptr;
  }

  port::ui::PopupMenuRunner* m_previous;
};

}  // namespace testing_ui
