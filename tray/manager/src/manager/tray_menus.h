// The tray menus: before the own status is known only the login window and exit, afterwards
// the status choices, the main window and exit, with the own status checked.
#pragma once

#include <span>

#include "port/types.h"
#include "port/visibility.h"

namespace notibar {

inline constexpr UINT kMenuBeforeLogin = 7736;
inline constexpr UINT kMenuAfterLogin = 7737;

struct TrayMenuEntry {
  UINT command;          // 0: a separator
  const char16_t* text;  // text key
};

ZV_TEST_API std::span<const TrayMenuEntry> TrayMenuEntries(UINT menuMode);
// The status item that carries the check mark for the own status.
ZV_TEST_API UINT CheckedStatusItem(WORD ownStatus);
// Shows the menu at the cursor; the chosen command goes to `owner` as WM_COMMAND.
void TrackTrayMenu(UINT menuMode, WORD ownStatus, HWND owner);

}  // namespace notibar
