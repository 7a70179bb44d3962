// The ordered end of the program: the main window calls Exit when the user quits; other
// modules ask whether the program is exiting and whether the main window still exists.
#pragma once

#include "port/com.h"

struct IExitFlow : IDispatch {
  static constexpr IID iid = "{0660D381-22FD-4C8C-B760-581A59E2D0C0}"_guid;
  // Hides the windows, removes the tray icon, logs out, closes the local registry and ends
  // the message loop; a later call only ends the message loop again. Always S_OK.
  virtual HRESULT Exit() = 0;
  // 1 once Exit has started; E_INVALIDARG for a null out pointer.
  virtual HRESULT IsExiting(DWORD* exiting) = 0;
  // With a stored main window: 1 when it is no longer a window (S_OK). Without one: 0 and
  // S_FALSE. E_INVALIDARG for a null out pointer.
  virtual HRESULT IsHomedeckInvalid(DWORD* invalid) = 0;
  virtual HRESULT SetHomedeckWnd(HWND window) = 0;

 protected:
  ~IExitFlow() = default;
};
