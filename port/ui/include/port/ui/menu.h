// Pop-up menus over QMenu, with the command identifier as each action's data. Owner-drawn
// items (MF_OWNERDRAW) are measured and painted by the menu object's MeasureItem and
// DrawItem with the item data given at append time. TrackPopupMenu runs through a runner
// that tests replace.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "port/types.h"
#include "port/ui/nested_loop.h"
#include "port/ui/winuser.h"
#include "port/visibility.h"

class QMenu;
class CWnd;
class CMenu;

struct HMENU__;
using HMENU = HMENU__*;

class ZV_API CMenu {
 public:
  CMenu();
  virtual ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  BOOL CreatePopupMenu();
  BOOL CreateMenu() { return CreatePopupMenu(); }
  // Forgets every item (the items' data stays the caller's); sub-menu objects are not freed.
  BOOL DestroyMenu();
  HMENU GetSafeHmenu() const;
  // The menu object of a handle, null for stale ones.
  ZV_LOCAL static CMenu* FromHandle(HMENU menu);

  // `idOrPopup` is the command, or the sub-menu's handle with MF_POPUP. `text` is the item's
  // text; with MF_OWNERDRAW `itemData` is stored instead.
  BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, const QString& text = {});
  BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup, std::uintptr_t itemData);
  ZV_LOCAL BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, const QString& text);
  BOOL RemoveMenu(UINT item, UINT flags);
  BOOL DeleteMenu(UINT item, UINT flags) { return RemoveMenu(item, flags); }

  UINT GetMenuItemCount() const;
  // The command of the item at the position; -1 (as UINT) for a sub-menu or a bad position.
  UINT GetMenuItemID(int position) const;
  // MF_* flags of the item (MF_BYCOMMAND or MF_BYPOSITION in `flags`); -1 (as UINT) when
  // there is no such item. MF_HILITE marks the highlighted item of a shown menu.
  UINT GetMenuState(UINT item, UINT flags) const;
  int GetMenuString(UINT item, QString& text, UINT flags) const;
  std::uintptr_t GetMenuItemData(UINT item, UINT flags) const;
  CMenu* GetSubMenu(int position) const;
  ZV_LOCAL UINT EnableMenuItem(UINT item, UINT enable);
  UINT CheckMenuItem(UINT item, UINT check);
  ZV_LOCAL BOOL SetDefaultItem(UINT item, BOOL byPosition);

  // Shows the menu at a screen point, a nested loop for `owner` (port/ui/nested_loop.h). With
  // TPM_RETURNCMD answers the chosen command (0 for none) and sends nothing; otherwise posts
  // WM_COMMAND of the choice to `owner` and answers nonzero when something was chosen. Nothing is
  // chosen for an owner that went.
  port::ui::LoopResult<BOOL> TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* unused = nullptr);

  // Owner drawing of MF_OWNERDRAW items: itemData is the value given at append time.
  virtual void MeasureItem(MEASUREITEMSTRUCT* item) {}
  virtual void DrawItem(DRAWITEMSTRUCT* item) {}

  // A QMenu showing the items now (rebuilt on each call), owned by this object.
  QMenu* QtMenu();

 private:
  struct Item;
  ZV_LOCAL Item* Find(UINT item, UINT flags) const;
  std::vector<std::unique_ptr<Item>> m_items;
  std::unique_ptr<QMenu> m_qmenu;
  bool m_created = false;
  friend class MenuItemWidget;
};

namespace port::ui {

// Runs a pop-up menu and answers the chosen command (0 for none).
class ZV_API PopupMenuRunner {
 public:
  virtual ~PopupMenuRunner() = default;
  virtual UINT Run(CMenu& menu, POINT screen, CWnd* owner) = 0;
};

// Installs `runner` (not owned); null restores QMenu::exec. Returns the previous one.
ZV_API PopupMenuRunner* SetPopupMenuRunner(PopupMenuRunner* runner);

}  // namespace port::ui
