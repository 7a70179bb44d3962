// The video service of a lecture room: its video window, the capture of the teacher's picture
// and the routing of local and received pictures. Its owner is not built yet: this is the one
// declaration, up to the operations callers use, in the owner's slot order.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

inline constexpr CLSID CLSID_CFauxcamMgr = "{E04337B5-97C1-4C98-B2E0-1A24DD30A4FA}"_guid;

struct ZV_INTERFACE IFauxcamMgr : IUnknown {
  static constexpr IID iid = "{F413BD05-22E5-4510-B51A-9BF84C8C02A7}"_guid;
  virtual HRESULT CreateVideoWnd(HWND parent, HWND* window, BSTR server, LONG port, DWORD ownUin, LONG teacher,
                                 DWORD room, DWORD subRoom) = 0;  // 3
  virtual HRESULT StartVideo() = 0;                               // 4
  virtual HRESULT CloseVideo() = 0;                               // 5
  // A complete image that the video client received.
  virtual HRESULT OnRecvImage(const BYTE* data, DWORD length) = 0;  // 6

 protected:
  ~IFauxcamMgr() = default;
};
