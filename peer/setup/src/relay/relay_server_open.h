// The opening (passive) side of a relay room: kinds 501 (TCP) and 503 (UDP). The peer told us
// through the login server which room on which server it applied for; this side enters that
// room. Every failure ends the attempt with 1.
#pragma once

#include "relay/relay_room_connector.h"

class ZV_TEST_API CRelayServerOpen : public CRelayRoomConnector {
 public:
  // pSpecificParam: "dwOpenRelayServerIP" (as stored), "wOpenRelayServerPort", "dwOpenRoomNo",
  // "bufOpenRoomKey", "wApplyType" and "wTargetVer", all required.
  BOOL Connect(ConnectorParams params, IBuffer** ppListenInfo, IBaseData* pSpecificParam) override;

 protected:
  using CRelayRoomConnector::CRelayRoomConnector;

 private:
  void OnServerFailed() override;
  void OnRoomAnswer() override;
  void OnServerReached() override;
};

class ZV_TEST_API CRelayServerOpenTcp final : public CRelayServerOpen {
 public:
  explicit CRelayServerOpenTcp(ServiceSource services);
};

class ZV_TEST_API CRelayServerOpenUdp final : public CRelayServerOpen {
 public:
  explicit CRelayServerOpenUdp(ServiceSource services);
};
