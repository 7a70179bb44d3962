// Where the tray icon lies on the screen, as the notification-area host reports it for the
// shell icon. Nothing is looked for before the icon was first added; a host that tells no
// rectangle leaves the icon not found, and callers fall back on their defaults.
#pragma once

#include "port/types.h"

namespace notibar {

class TrayShell;

class TrayIconLocator {
 public:
  explicit TrayIconLocator(const TrayShell& shell) : m_shell(shell) {}

  // The icon was added for `owner` under `iconId`.
  void SetIcon(HWND owner, int iconId) {
    m_owner = owner;
    m_iconId = iconId;
  }
  // True with the icon's screen rectangle when found. Either way `point` is the rectangle's
  // left + 8 and top + 8, so a failed search gives (8, 8).
  bool LocateIcon(RECT* rect, POINT* point) const;

 private:
  const TrayShell& m_shell;
  HWND m_owner = nullptr;
  int m_iconId = -1;
};

}  // namespace notibar
