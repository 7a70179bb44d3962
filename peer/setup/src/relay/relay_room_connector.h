// What the two sides of a relay room share: the room's codec, the exchange with the relay
// server (the awaited answer, the server's pushes) and the finish that turns the connection
// into a relayed channel. The applying side (`CRelayServerApply`) and the opening side
// (`CRelayServerOpen`) add how they start and what they do with their answer.
#pragma once

#include <memory>

#include "connectors/connector_common.h"
#include "relay/relay_transport.h"

class CBuffer;
namespace peerway {
class CRelayRoomCodec;
}  // namespace peerway

class ZV_TEST_API CRelayRoomConnector : public CConDCommon, protected RelayTransportEvents {
 public:
  ~CRelayRoomConnector() override;

  // Relay rooms listen nowhere and publish no address.
  BOOL GetListenInfo(IBuffer** ppListenInfo) override;
  BOOL GetAddress(QString& selfIP, WORD& selfPort, QString& targetIP, WORD& targetPort,
                  IBaseData** ppSyncInfo) override;
  BOOL Stop() override;

  [[nodiscard]] bool SendRoomPacket(const CBuffer& packet);
  // Starts reaching the current server.
  [[nodiscard]] bool StartTransport();
  // Ends the attempt: code 0 hands over the relayed channel (or reports 2), any other code is
  // reported as it is. Nothing after Stop or an earlier Finish. The owner may delete the
  // connector inside: touch nothing after it.
  void Finish(DWORD code);

 protected:
  // `tcp` chooses the room's transport (connection type 8) or UDP (7).
  CRelayRoomConnector(WORD kind, const char16_t* tag, ServiceSource services, bool tcp);

  // Creates the codec on first use and fills it for this room; false without the own Uin.
  [[nodiscard]] bool PrepareCodec(DWORD peerAddress, WORD appType, WORD targetVersion, DWORD roomId);
  // Sends ApplyRoom (4) or OpenRoom (6) and awaits its answer.
  void SendRequest(WORD subCmd);

  // A failure of the current server: the applying side tries the next one.
  virtual void OnServerFailed() = 0;
  // The awaited answer (4 or 6) arrived; the codec holds its body.
  virtual void OnRoomAnswer() = 0;
  // The current server has been reached; the side sends its request.
  virtual void OnServerReached() = 0;

  // The dotted address of the server the transport reached; empty when unknown.
  [[nodiscard]] QString ServerAddressText() const;
  void LogShort(const char16_t* format) const;  // "TargetUin[%u] SID[%u] bActive[%d]" formats

  const bool m_tcp;
  bool m_attempt = false;
  WORD m_awaited = 0;
  peerway::ServerAddress m_server;
  std::unique_ptr<peerway::CRelayRoomCodec> m_codec;

 private:
  void OnTransportReady() override;
  void OnTransportFailed() override;
  void OnTransportPacket(const BYTE* data, DWORD length) override;
  void OnTransportClosed() override;
  void OnTransportTimedOut() override;
  void OnServerPush();

  std::unique_ptr<RelayTransport> m_transport;
};
