/*
 * Holds the fixed menu tables and pure calculations on statuses and rectangles, with no state and
 * no window access.
 */
#include "events/main_command_rules.h"

#include "events/main_commands.h"

namespace homedeck::events {

namespace {

constexpr MenuEntry kStatusMenu[] = {
    {kCmdOnline, u"OnLine", nullptr},
    {kCmdBusy, u"Busy", nullptr},
    {kCmdAway, u"Away", nullptr},
};

constexpr MenuEntry kMainMenu[] = {
    {kMenuSettings, u"MainBottom_Setting", u"MAIN\\setting.ico"},
    {kMenuFind, u"MainMenu_Search", u"MAIN\\search.ico"},
    {kMenuCreateGroup, u"MainMenu_Create", u"MAIN\\create.ico"},
    {kMenuAbout, u"MainMenu_About", u"MAIN\\about.ico"},
    {kMenuExit, u"MainMenu_Exit", u"MAIN\\exit.ico"},
};

}  // namespace

std::span<const MenuEntry> StatusMenuItems() { return kStatusMenu; }
std::span<const MenuEntry> MainMenuItems() { return kMainMenu; }

// Unlisted values, including 255 for an unknown status, fall to the online item.
UINT StatusMenuCheckedItem(WORD status) {
  switch (status) {
    case 2:
      return kCmdBusy;
    case 3:
      return kCmdAway;
    case 0:
    case 5:
      return 0;
    default:
      return kCmdOnline;
  }
}

// A box from x 100 to 300 with bottom 50 and height 200 gives (99, 54, 300, 254): the right edges
// line up.
CRect SearchResultPlace(const CRect& searchBox, int height) {
  const int left = searchBox.left - 1;
  const int top = searchBox.bottom + 4;
  return CRect(left, top, left + searchBox.Width() + 1, top + height);
}

std::optional<CRect> TopEdgeStrip(bool cursorInside, const CRect& window, const CRect& initial) {
  // The strip sits at y = 0, so it passes this test again and can grow back when the cursor
  // enters.
  if (window.top > 2) return std::nullopt;
  if (cursorInside) return CRect(window.left, window.top, window.left + initial.Width(), window.top + initial.Height());
  return CRect(window.left, 0, window.right, 3);
}

}  // namespace homedeck::events
