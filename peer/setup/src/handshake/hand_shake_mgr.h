// The shared service that makes smart handshakers: it keeps a reference on each and, every
// minute, releases those that nobody else has held for two ticks in a row. Main thread only.
#pragma once

#include <vector>

#include "helpers/peer_identity.h"
#include "interfaces/peer_handshake.h"
#include "interfaces/platform_core.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace peerway {

template <typename Owner>
class CTimerAdapter;
class CSmartHandShaker;

class ZV_TEST_API CHandShakeMgr
    : public ComObject<CHandShakeMgr, SingleThreadCount, IHandShakeMgr, DispatchStub<IIMObject>, ClassInfoStub> {
 public:
  static constexpr UINT kCollectionTimer = 0;
  static constexpr DWORD kCollectionIntervalMs = 60000;

  CHandShakeMgr();

  // Where the handshakers find the login connection and the network environment.
  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }

  // IHandShakeMgr
  HRESULT CreateSmartHandShaker(DWORD mainVersion, DWORD subVersion, DWORD pushCommand, IBaseData* pushHeader,
                                ISmartHandShaker** handShaker) override;
  // IIMObject
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override;

 protected:
  ~CHandShakeMgr() override;

 private:
  struct Entry {
    ComPtr<CSmartHandShaker> handShaker;
    DWORD idleMs = 0;
  };

  void OnTimer(UINT id);
  void ReleaseAll();

  ServiceSource m_services = PlatformService;
  ComPtr<CTimerAdapter<CHandShakeMgr>> m_timerSink;
  std::vector<Entry> m_entries;
  bool m_timerRunning = false;
};

}  // namespace peerway
