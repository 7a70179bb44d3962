// What the desktop tells about the user's presence at the machine: time since the last
// keyboard or mouse input, whether the screen is locked, and which window fills the screen.
// Each question answers "unknown" where the desktop offers no way to tell.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace port {

struct FullScreenWindow {
  std::uint64_t id = 0;  // 0: none
  QString title;
  LONG width = 0;
  LONG height = 0;
  LONG screenWidth = 0;
  LONG screenHeight = 0;
  bool ownProcess = false;
};

class ZV_API DesktopActivity {
 public:
  virtual ~DesktopActivity() = default;
  // Milliseconds since the last input; false when the desktop cannot tell.
  virtual bool IdleMilliseconds(DWORD* idle) = 0;
  // True only when the desktop says the screen is locked.
  virtual bool IsScreenLocked() = 0;
  // The active window when it fills the screen; false (window untouched) when there is none
  // or the desktop cannot tell.
  virtual bool ActiveFullScreenWindow(FullScreenWindow* window) = 0;
};

// The process's desktop: X11 (idle time from the screen-saver extension, full screen from the
// active window's state) and the session's screen-saver or login manager over D-Bus.
ZV_API DesktopActivity& CurrentDesktopActivity();
// Replaces the desktop (tests); null restores the real one. Returns the previous override.
ZV_API DesktopActivity* ReplaceDesktopActivity(DesktopActivity* replacement);

}  // namespace port
