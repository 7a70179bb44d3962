// The automatic reconnection as the tray manager drives its tip: shown beside the tray icon
// while the mouse rests there, in place of the tooltip.
#pragma once

#include "port/com.h"
#include "port/types.h"

struct ZV_INTERFACE IReconnectMgr : IDispatch {
  static constexpr IID iid = "{13700E55-008E-4CF7-BEB7-E167999F3D6B}"_guid;
  // The tip's client rectangle; E_FAIL while there is no tip window.
  virtual HRESULT GetTipRect(RECT* rect) = 0;
  // 0: the tip will show at the icon point (x, y) in `direction` (see ITrayIcon::GetPopupDirection);
  // 1: nothing will show.
  virtual HRESULT ShowTipAt(int x, int y, int direction) = 0;
  // 0: the tip will go; 1: nothing to hide.
  virtual HRESULT HideTipLater() = 0;
  virtual HRESULT StopReconnect() = 0;
  virtual HRESULT ReconnectNow(DWORD) = 0;
  virtual HRESULT CancelReconnect(DWORD) = 0;

 protected:
  ~IReconnectMgr() = default;
};

inline constexpr CLSID CLSID_CReconnectMgr = "{710B7ACA-17D6-4CD1-AAA1-3C407124ECC2}"_guid;
