// The synchronised UDP connectors' common part (kind 64): a UDP socket that pings the sync
// server to learn the outside address the server saw, the push 0xff15 that tells both ends
// to fire Test31 probes at each other's outside address, and the finish into a UDP channel
// once a probe was answered. The active and passive ends add how they start and which probe
// finishes them.
#pragma once

#include <memory>

#include "connectors/connector_common.h"
#include "helpers/platform_servers.h"
#include "reliable/reliable_sender.h"

class CLongCnnReliableUdpSender;
class VUDPObject;
struct IBaseData;
struct IBuffer;
namespace peerway {
class CPingSvrCodec;
template <typename Owner>
class CUdpSocketAdapter;
template <typename Owner>
class CCsReceiverAdapter;
}  // namespace peerway

class ZV_TEST_API CConDSynUdp3Base : public CConDCommon, private IReliableSendTimeout {
 public:
  enum SyncState : DWORD {
    SUS_INIT = 1,
    SUS_PINGING = 2,       // socket open, pinging the sync server
    SUS_WAITPEERPING = 3,  // outside address known, waiting for the push 0xff15
    SUS_CONTESTING = 4,    // Test31 sent to the peer
    SUS_CONNECTED = 5,     // probe answered, channel handed over
    SUS_CLOSED = 6,        // stopped or failed
  };

  ~CConDSynUdp3Base() override;

  // Both ends publish through OnConnectorBindInfo only.
  BOOL GetListenInfo(IBuffer** ppListenInfo) override;
  BOOL Stop() override;
  // The push 0xff15 (the header is not read): with the own sync id, the probes start.
  // E_UNEXPECTED outside SUS_WAITPEERPING or for another push; E_FAIL for another sync id.
  HRESULT OnLongCnnNotify(WORD wCmd, IBaseData* pHeader, IBuffer* pBody);

  [[nodiscard]] DWORD State() const { return m_state; }

 protected:
  // `side`: "R" (active end) or "E" (passive end), as the logs name them.
  CConDSynUdp3Base(const char16_t* tag, const char16_t* side, ServiceSource services);

  // The own Uin from the login service; 0 (logged) when it is not known.
  [[nodiscard]] DWORD FindOwnUin();
  // Creates the socket (the user's proxy allowed) with the connector's call-back on it.
  [[nodiscard]] bool CreateSocket();
  // Opens the socket on any local port, toward `host` when one is given; false (the socket
  // closed) when refused. A direct socket reports its bind, and so pings, inside.
  [[nodiscard]] bool OpenSocket(const QString& host, WORD port);
  void SendProbe(WORD test3Cmd);
  // OnConnectorBindInfo with 1 and an empty holder.
  void ReportListenFailure();
  // Cancels what waits for retries; code 0 hands the socket to a started UDP channel. The
  // owner may delete the connector inside: touch nothing after it.
  void Finish(DWORD code);
  [[nodiscard]] DWORD ElapsedSincePing() const;

  // The outside address is known: publish the listen info.
  virtual void OnOutsideAddressKnown() = 0;
  // A probe of this session from the peer's outside address (`ip`, `port`).
  virtual void OnProbe(WORD test3Cmd, const QString& ip, WORD port) = 0;
  // What the class logs for a probe that does not parse, and for a refused ping.
  virtual void LogBadProbe() const = 0;
  virtual void LogPingRefused(DWORD code) const = 0;

  DWORD m_state = SUS_INIT;
  DWORD m_ownUin = 0;
  peerway::ServerAddress m_syncServer;
  DWORD m_syncId = 0;

 private:
  void OnSocketOpen(LPCWSTR error, LPCWSTR address, UINT port);
  void OnSocketRecv(LPCWSTR error, LPCWSTR address, UINT port, int length, const BYTE* data, BOOL* handled);
  void OnPingAnswer(const BYTE* data, int length);
  void OnProbeData(const BYTE* data, int length, const QString& ip, WORD port);
  HRESULT OnPush(DWORD pushCmd, IBaseData* header, IBuffer* body);
  void OnChannelTimeout(CLongCnnReliableSenderBase* sender, WORD wCmd, BYTE cSubType, WORD wSeq) override;

  void SendPing();
  // Hands `packet` to the reliable sender for `address`, cancelling what waits for retries.
  [[nodiscard]] bool SendToward(const QString& address, WORD port, const QByteArray& packet, BYTE copies,
                                BYTE retryLimit);
  void ListenForSync();
  void StopListeningForSync();

  const char16_t* const m_side;
  ComPtr<VUDPObject> m_socket;
  ComPtr<peerway::CUdpSocketAdapter<CConDSynUdp3Base>> m_socketSink;
  std::unique_ptr<CLongCnnReliableUdpSender> m_sender;
  std::unique_ptr<peerway::CPingSvrCodec> m_pingCodec;
  ComPtr<peerway::CCsReceiverAdapter<CConDSynUdp3Base>> m_pushSink;
  bool m_listeningForSync = false;
  bool m_opening = false;  // inside OpenSocket: a failure is Connect's answer, not a report
  DWORD m_pingTick = 0;
};
