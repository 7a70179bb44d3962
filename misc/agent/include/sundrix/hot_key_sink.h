// The event of a changed global hot key. Modules that show or use a hot key register an
// extension for this interface; the hot-key manager tells each of them after a change.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IHotKeySink : IUnknown {
  static constexpr IID iid = "{FBBB14DB-304E-4C10-9A1A-FA4F5898C972}"_guid;
  // Modifier flags: shift 1, control 2, alt 4, extended 8.
  virtual HRESULT OnHotKeyChanged(BSTR name, BOOL usesDefault, DWORD modifiers, DWORD virtualKey) = 0;

 protected:
  ~IHotKeySink() = default;
};
