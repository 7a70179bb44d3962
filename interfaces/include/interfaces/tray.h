// The tray icon service. Its owner is not built yet: this is the one declaration, up to the
// operations callers use, in the owner's slot order.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct ZV_INTERFACE ITrayMgr : IUnknown {
  static constexpr IID iid = "{48E44717-5969-43A8-84FF-118BF55685B1}"_guid;
  virtual HRESULT SetMsgOrder(int mode) = 0;
  virtual HRESULT RefreshStatusIcon(DWORD, BSTR, DWORD, DWORD) = 0;
  virtual HRESULT RemoveTrayIcon() = 0;
  // Announces a pending message of (main type, subtype, key) in the tray.
  virtual HRESULT AddPendingMsg(BSTR mainType, BSTR subType, BSTR key) = 0;

 protected:
  ~ITrayMgr() = default;
};
