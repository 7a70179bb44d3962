// Where global hot keys are taken from the desktop. A grabbed key, pressed anywhere, reaches
// its window as WM_HOTKEY (wParam = the identifier, lParam = MAKELPARAM(modifiers, virtual
// key)). Only X11 grabs keys; elsewhere nothing is grabbed and hot keys have no effect.
#pragma once

#include <memory>

#include "port/types.h"
#include "port/visibility.h"

namespace sundrix {

inline constexpr UINT WM_HOTKEY = 0x0312;

// The system's modifier flags of a grab.
inline constexpr UINT MOD_ALT = 0x0001;
inline constexpr UINT MOD_CONTROL = 0x0002;
inline constexpr UINT MOD_SHIFT = 0x0004;

class HotKeyGrabber {
 public:
  virtual ~HotKeyGrabber() = default;
  // Takes the key combination for `window` under `id`; false when the desktop refuses it
  // (another program holds it) or it cannot be grabbed here.
  virtual bool Grab(HWND window, int id, UINT modifiers, UINT virtualKey) = 0;
  // Gives back what `window` holds under `id`; nothing when it holds nothing.
  virtual void Release(HWND window, int id) = 0;
  // Gives back every key of `window` (the window is going).
  virtual void ReleaseAll(HWND window) = 0;
};

// The grabber of the running desktop: X11's when the application runs on xcb, else one that
// grabs nothing. Shared by every user in the process.
ZV_TEST_API std::shared_ptr<HotKeyGrabber> DesktopHotKeyGrabber();

}  // namespace sundrix
