// The long-connection manager, the shared service through which every module gets its long
// connections: new outgoing ones, and those that adopt a peer's request the reception parked
// here. It also keeps, per peer, whether the last connection ended on a relay server. Both
// tables belong to the signed-in account and are emptied when another account signs in.
#pragma once

#include <map>

#include "connection/connection_environment.h"
#include "connection/long_connection_registry.h"
#include "interfaces/long_connection.h"
#include "interfaces/platform_core.h"

class ZV_TEST_API CLongConnectionMgr
    : public ComObject<CLongConnectionMgr, AtomicCount, ILongConnectionMgr, ILongConnectionRegistry,
                       DispatchStub<IIMObject>, ClassInfoStub> {
 public:
  // ILongConnectionMgr
  HRESULT CreateLongConnection(DWORD mode, ILongConnection** connection, DWORD reserved, DWORD sessionId) override;
  // ILongConnectionRegistry
  HRESULT AddPendingRequest(DWORD sessionId, ISmartHandShaker* handShaker, IBaseData* request,
                            IBaseData* extension) override;
  HRESULT RemovePendingRequest(DWORD sessionId) override;
  HRESULT SetQuickServerRelay(DWORD targetUin, DWORD value) override;
  HRESULT GetQuickServerRelay(DWORD targetUin, DWORD* value, DWORD* stamp) override;
  // IIMObject
  HRESULT OnStart() override;
  HRESULT OnStop() override;

 protected:
  // Session ids start at a random number from the system's cryptographic source.
  CLongConnectionMgr();
  // Session ids start at `firstSessionId` (0 counts as 1).
  CLongConnectionMgr(peerway::ConnectionEnvironment environment, WORD firstSessionId);
  ~CLongConnectionMgr() override;

 private:
  friend class ComObject<CLongConnectionMgr, AtomicCount, ILongConnectionMgr, ILongConnectionRegistry,
                         DispatchStub<IIMObject>, ClassInfoStub>;

  struct PendingRequest {
    ComPtr<ISmartHandShaker> handShaker;
    ComPtr<IBaseData> request;
    ComPtr<IBaseData> extension;
  };
  struct RelayStamp {
    DWORD value = 0;
    DWORD stamp = 0;
  };

  // Session ids count on within 16 bits; 0, which every event ignores, is skipped.
  DWORD NextSessionId();
  // Empties both tables when the signed-in account is not the one they were kept for.
  void KeepToAccount();

  peerway::ConnectionEnvironment m_environment;
  WORD m_nextSessionId;
  DWORD m_accountUin = 0;
  std::map<DWORD, PendingRequest> m_pending;
  std::map<DWORD, RelayStamp> m_quickRelay;
};
