// The handshake object the long connection and the reception use: runs each operation on
// every handshaker it owns (one per road), keeps the first that succeeds, turns their reports
// into its own state and forwards them to its sinks. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "handshake/long_cnn_hand_shaker.h"
#include "interfaces/peer_handshake.h"
#include "port/visibility.h"

namespace peerway {

class ZV_TEST_API CSmartHandShaker
    : public ComObject<CSmartHandShaker, SingleThreadCount, ISmartHandShaker, ClassInfoStub> {
 public:
  CSmartHandShaker();

  // Adds a road while the handshaker is fresh (before its first request or incoming request).
  [[nodiscard]] HRESULT AddHandShaker(std::shared_ptr<CLongCnnHandShaker> handShaker);

  // ISmartHandShaker
  HRESULT AddSink(ISmartHandShakerSink* sink) override;
  HRESULT RemoveSink(ISmartHandShakerSink* sink) override;
  HRESULT Request(IBaseData* config, IBaseData* extensions) override;
  HRESULT AcceptIncoming(IBuffer* body, IBaseData* pushHeader, IBaseData** request, IBaseData** context) override;
  HRESULT Reply(IBaseData* config, IBaseData* extensions) override;
  HRESULT Refuse(IBaseData* reason) override;
  HRESULT Ignore(IBaseData* unused) override;
  HRESULT Cancel(IBaseData* reason) override;
  HRESULT GetInfo(GUID* application, DWORD* sessionId, DWORD* peerUin, DWORD reserved) override;
  HRESULT GetPeerUin(DWORD* peerUin) override;
  HRESULT GetState(DWORD* state) override;

 protected:
  ~CSmartHandShaker() override;

 private:
  class OwnerSink;
  friend class OwnerSink;

  // Marks of one road: 0 waiting, 1 acknowledged, -1 failed.
  struct Road {
    std::shared_ptr<CLongCnnHandShaker> handShaker;
    int requestMark = 0;
    int cancelMark = 0;
  };
  using Mark = int Road::*;

  HRESULT OnHandShakerReport(CLongCnnHandShaker* source, DWORD event, IBaseData* data);
  // The mark of the reporting road is set; the event is forwarded when this report decides it.
  void OnMarked(Mark mark, bool acknowledged, DWORD event, DWORD stateWhenDecided, IBaseData* data);
  // Once no road waits any more and some succeeded, the failed ones go.
  void Prune(Mark mark);
  void KeepOnly(CLongCnnHandShaker* survivor);
  // Runs `operation` on every road; keeps those that succeeded when any did.
  template <typename Operation>
  [[nodiscard]] HRESULT RunOnAll(Operation operation, HRESULT whenEveryFailureIs);
  [[nodiscard]] CLongCnnHandShaker* OnlyRoad() const;
  void Forward(DWORD event, IBaseData* data);

  std::vector<Road> m_roads;
  ComPtr<OwnerSink> m_ownerSink;
  std::vector<ComPtr<ISmartHandShakerSink>> m_sinks;
  bool m_fresh = true;
  DWORD m_sessionId = 0;
  DWORD m_state = SmartHandShakerState::kIdle;
  DWORD m_previousState = SmartHandShakerState::kIdle;
};

}  // namespace peerway
