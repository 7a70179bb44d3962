// The main window's command rules that need no window: which status item carries the check
// mark, the items of the main and status menus, where the search results go, and the strip the
// window shrinks to at the top edge.
#pragma once

#include <optional>
#include <span>

#include "port/types.h"
#include "port/visibility.h"

namespace homedeck::events {

struct MenuEntry {
  UINT id;
  const char16_t* textKey;
  const char16_t* icon;  // under the skin folder; null for none
};

// The status menu, in order: online, busy, away.
std::span<const MenuEntry> StatusMenuItems();
// The main menu (items 130 x 28, opened upwards at the menu button): settings, find, create
// group, about, exit.
std::span<const MenuEntry> MainMenuItems();
inline constexpr int kMainMenuItemWidth = 130;
inline constexpr int kMainMenuItemHeight = 28;
inline constexpr UINT kMenuSettings = 147;
inline constexpr UINT kMenuFind = 148;
inline constexpr UINT kMenuCreateGroup = 149;
inline constexpr UINT kMenuAbout = 150;
inline constexpr UINT kMenuExit = 151;
// The create-discussion menu's one item (text key "Discuss_Menu_Create"), greyed while offline.
inline constexpr UINT kMenuCreateDiscussion = 141;

// The status item that carries the check mark for the own status; 0 for none (offline and
// invisible).
ZV_TEST_API UINT StatusMenuCheckedItem(WORD status);

// Where the search result window goes below the search box (screen coordinates): one pixel
// further left, 4 pixels below, one pixel wider, `height` high.
ZV_TEST_API CRect SearchResultPlace(const CRect& searchBox, int height);

// Command 1125: at the top edge (top at most 2) the window gets back its initial size while the
// cursor is inside, and becomes a strip 3 pixels high at y = 0 while it is outside; elsewhere
// nothing changes (none).
ZV_TEST_API std::optional<CRect> TopEdgeStrip(bool cursorInside, const CRect& window, const CRect& initial);

}  // namespace homedeck::events
