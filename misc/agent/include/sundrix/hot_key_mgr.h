// The global hot keys ("PickUpMsg", "Camera"): stored per user, registered after the first
// login, changed from the settings window.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

// Modifier flags: shift 1, control 2, alt 4, extended 8.
struct IHotKeyMgr : IDispatch {
  static constexpr IID iid = "{290DDCE3-2C5D-4F3E-A62D-17E6AAE39F2B}"_guid;
  // Registers the stored keys; E_FAIL when the stored settings cannot be opened.
  virtual HRESULT RegisterHotKeys() = 0;
  // E_INVALIDARG for a null argument or an unknown name.
  virtual HRESULT GetHotKey(BSTR name, BOOL* usesDefault, DWORD* modifiers, DWORD* virtualKey) = 0;
  virtual HRESULT SetHotKey(BSTR name, BOOL usesDefault, DWORD modifiers, DWORD virtualKey) = 0;

 protected:
  ~IHotKeyMgr() = default;
};
