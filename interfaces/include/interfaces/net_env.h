// The network environment service: the user's proxy settings, the WAN address the login
// server saw, a stored link record, and the classification of the connection.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;

inline constexpr CLSID CLSID_CNetworkEnv = "{6E8BB3D7-F1F8-4742-AB51-C9A32F52C9A6}"_guid;

struct ZV_INTERFACE INetworkEnv : IUnknown {
  static constexpr IID iid = "{3244C050-C8EA-4ECF-9A02-F40678FD7707}"_guid;
  // Address in network byte order.
  virtual HRESULT SetWanAddress(DWORD ip, WORD port) = 0;
  // Keeps the settings while their "cProxy_Type" names a proxy; otherwise keeps none.
  virtual HRESULT SetProxySettings(IBaseData* settings) = 0;
  virtual HRESULT SetLinkInfo(BSTR text, WORD number, LONG kind) = 0;
  // *text is a new copy the caller frees (null when none is stored).
  virtual HRESULT GetLinkInfo(BSTR* text, WORD* number, LONG* kind) = 0;
  virtual HRESULT GetLinkType(LONG* kind) = 0;
  // proxyType: "cProxy_Type" of the held settings (0 without); natDirect: 1 only without a
  // proxy and behind a NAT; publicDirect: 1 when one of the machine's addresses is the WAN one.
  virtual HRESULT GetNetworkType(BYTE* proxyType, BOOL* natDirect, BOOL* publicDirect) = 0;
  // E_FAIL when no proxy settings are held.
  virtual HRESULT GetProxySettings(IBaseData** settings) = 0;
  virtual HRESULT GetWanAddress(DWORD* ip, WORD* port) = 0;

 protected:
  ~INetworkEnv() = default;
};
