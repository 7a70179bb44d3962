// The applying (active) side of a relay room: kinds 500 (TCP) and 502 (UDP). It applies for a
// room on the first relay server that grants one, tells the peer through the login server
// where the room is (22/12) and waits for the peer to enter. A failing server gives way to the
// next candidate; with none left the attempt ends with 1.
#pragma once

#include <functional>
#include <vector>

#include "relay/relay_room_connector.h"

namespace peerway {
template <typename Owner>
class CCsReplyAdapter;
}  // namespace peerway

class ZV_TEST_API CRelayServerApply : public CRelayRoomConnector {
 public:
  ~CRelayServerApply() override;

  // pSpecificParam: "wApplyType" and "wTargetVer" (required), optionally
  // "strApplyRelayServerIP" with "wApplyRelayServerPort" naming the one server to use.
  BOOL Connect(ConnectorParams params, IBuffer** ppListenInfo, IBaseData* pSpecificParam) override;

 protected:
  // `draw`: the random numbers that order the configured servers.
  CRelayServerApply(WORD kind, const char16_t* tag, ServiceSource services, bool tcp, std::function<int()> draw);

 private:
  void OnServerFailed() override;
  void OnRoomAnswer() override;
  void OnServerReached() override;

  // Moves to the next candidate; false when none could be started.
  [[nodiscard]] bool StartNextServer();
  void TryNextServer();
  void NotifyPeer();
  [[nodiscard]] BYTE SelfNetType() const;
  // The 22/12 notice was never acknowledged: the peer never heard of the room.
  HRESULT OnNoticeTimeOut(IBaseData* request);

  std::function<int()> m_draw;
  std::vector<peerway::ServerAddress> m_candidates;
  ComPtr<peerway::CCsReplyAdapter<CRelayServerApply>> m_noticeSink;
};

class ZV_TEST_API CRelayServerApplyTcp final : public CRelayServerApply {
 public:
  explicit CRelayServerApplyTcp(ServiceSource services, std::function<int()> draw);
};

class ZV_TEST_API CRelayServerApplyUdp final : public CRelayServerApply {
 public:
  explicit CRelayServerApplyUdp(ServiceSource services, std::function<int()> draw);
};
