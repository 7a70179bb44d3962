// The global hot keys, served by Sundrix, and the event of a changed key.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

// The global hot keys ("PickUpMsg", "Camera"): stored per user, registered after the first
// login, changed from the settings window.
// Modifier flags: shift 1, control 2, alt 4, extended 8.
struct ZV_INTERFACE IHotKeyMgr : IDispatch {
  static constexpr IID iid = "{290DDCE3-2C5D-4F3E-A62D-17E6AAE39F2B}"_guid;
  // Registers the stored keys; E_FAIL when the stored settings cannot be opened.
  virtual HRESULT RegisterHotKeys() = 0;
  // E_INVALIDARG for a null argument or an unknown name.
  virtual HRESULT GetHotKey(BSTR name, BOOL* usesDefault, DWORD* modifiers, DWORD* virtualKey) = 0;
  virtual HRESULT SetHotKey(BSTR name, BOOL usesDefault, DWORD modifiers, DWORD virtualKey) = 0;

 protected:
  ~IHotKeyMgr() = default;
};

// The event of a changed global hot key. Modules that show or use a hot key register an
// extension for this interface; the hot-key manager tells each of them after a change.
struct ZV_INTERFACE IHotKeySink : IUnknown {
  static constexpr IID iid = "{FBBB14DB-304E-4C10-9A1A-FA4F5898C972}"_guid;
  // Modifier flags: shift 1, control 2, alt 4, extended 8.
  virtual HRESULT OnHotKeyChanged(BSTR name, BOOL usesDefault, DWORD modifiers, DWORD virtualKey) = 0;

 protected:
  ~IHotKeySink() = default;
};
