// What the long-connection manager keeps for Peerway's own classes: the peers' requests parked
// until an application adopts them, and, per peer, whether the last connection ended on a
// relay server. The manager answers it beside ILongConnectionMgr.
#pragma once

#include "port/com.h"

struct IBaseData;
struct ISmartHandShaker;

struct ZV_INTERFACE ILongConnectionRegistry : IUnknown {
  static constexpr IID iid = "{228DBCF5-9D30-437D-86FD-75DF7CD4531E}"_guid;
  // E_INVALIDARG without handshaker or request; E_FAIL when the session is already parked.
  // The extension (the peer's context data) may be null.
  virtual HRESULT AddPendingRequest(DWORD sessionId, ISmartHandShaker* handShaker, IBaseData* request,
                                    IBaseData* extension) = 0;
  // S_FALSE when the session is not parked.
  virtual HRESULT RemovePendingRequest(DWORD sessionId) = 0;
  // Stamped with the current time in seconds.
  virtual HRESULT SetQuickServerRelay(DWORD targetUin, DWORD value) = 0;
  // E_FAIL with both outputs 0 for an unknown Uin.
  virtual HRESULT GetQuickServerRelay(DWORD targetUin, DWORD* value, DWORD* stamp) = 0;

 protected:
  ~ILongConnectionRegistry() = default;
};
