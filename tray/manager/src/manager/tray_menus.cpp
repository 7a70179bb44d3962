/*
 * Builds the tray menu from a fixed table chosen by the menu mode, shows it at the cursor and
 * sends the choice to the owner window. The tables hold text keys, which are turned into text each
 * time the menu opens.
 */
#include "manager/tray_menus.h"

#include <QCursor>

#include "lookkit/menu_xp.h"
#include "port/messages.h"
#include "recver/tray_recver_wnd.h"
#include "storage/config.h"

namespace notibar {

namespace {

constexpr TrayMenuEntry kBeforeLogin[] = {{kCmdShowMain, u"TrayShowLoginWnd"}, {kCmdExit, u"Exit"}};
constexpr TrayMenuEntry kAfterLogin[] = {
    {kCmdOnline, u"OnLine"},     {kCmdBusy, u"Busy"}, {kCmdAway, u"Away"}, {0, nullptr},
    {kCmdShowMain, u"ShowMain"}, {0, nullptr},        {kCmdExit, u"Exit"},
};

}  // namespace

std::span<const TrayMenuEntry> TrayMenuEntries(UINT menuMode) {
  if (menuMode == kMenuAfterLogin) return kAfterLogin;
  return kBeforeLogin;
}

// 2 checks busy and 3 checks away; every other value, including 255 for an unread status, falls to
// online.
UINT CheckedStatusItem(WORD ownStatus) {
  if (ownStatus == 2) return kCmdBusy;
  if (ownStatus == 3) return kCmdAway;
  return kCmdOnline;
}

void TrackTrayMenu(UINT menuMode, WORD ownStatus, HWND owner) {
  CMenuXP menu;
  if (!menu.CreatePopupMenu()) return;
  for (const TrayMenuEntry& entry : TrayMenuEntries(menuMode)) {
    if (entry.command == 0)
      menu.AppendSeparator();
    else
      menu.AppendODMenu(MF_STRING, new CMenuXPText(entry.command, DOR::LoadStringW(QString::fromUtf16(entry.text))));
  }
  // The menu before sign-in has no status items to check.
  if (menuMode == kMenuAfterLogin) menu.CheckMenuItem(CheckedStatusItem(ownStatus), MF_BYCOMMAND | MF_CHECKED);
  const QPoint at = QCursor::pos();
  // TPM_RETURNCMD makes the call return the chosen command instead of posting it. 0 means the menu
  // was closed without a choice, which is why 0 can also mark separators in the tables.
  const UINT chosen = *menu.TrackPopupMenu(TPM_LEFTBUTTON | TPM_RETURNCMD, at.x(), at.y(), nullptr);
  if (chosen != 0) SendMessage(owner, WM_COMMAND, chosen, 0);
}

}  // namespace notibar
