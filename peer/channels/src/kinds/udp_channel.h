// The channel over a UDP association with the peer. Frames carry both Uins, so a frame is
// taken only from the target to this client. The peer's source may move (a NAT mapping
// changes); the channel follows it only once the new source has answered a hello sent there,
// so that nobody can steer our traffic to an address that does not answer for the peer.
#pragma once

#include <mutex>

#include <QByteArray>
#include <QString>

#include "channel/long_cnn_channel_base.h"
#include "shared/service_source.h"

class CLongCnnReliableUdpSender;
class VUDPObject;
namespace channel_frames {
struct DecodedFrame;
}  // namespace channel_frames
namespace peerway {
template <typename Owner>
class CUdpSocketAdapter;
}  // namespace peerway

class ZV_TEST_API CLongCnnUdpChannel : public CLongCnnChannelBase {
 public:
  // E_OUTOFMEMORY when the channel cannot be made.
  [[nodiscard]] static HRESULT CreateInstance(ComPtr<CLongCnnUdpChannel>& channel);

  // Holds `socket` and registers with it, letting go of an earlier one; null is ignored.
  void SetSocket(VUDPObject* socket);
  // Where the own Uin is looked up at start (the platform core unless a test says otherwise).
  void SetServices(ServiceSource services);
  // Needs a socket: creates the reliable sender towards the remote address, becomes Idle and
  // sends three hellos and one delayed reliable hello.
  [[nodiscard]] HRESULT Start() override;

  // Where frames go now.
  [[nodiscard]] QString RemoteAddress() const;
  [[nodiscard]] WORD RemotePort() const;

 protected:
  CLongCnnUdpChannel();
  ~CLongCnnUdpChannel() override;

  void OnRawRecv(DWORD length, const BYTE* data) override;
  void SwitchSocketRealtime(bool on) override;
  [[nodiscard]] bool SendPacket(SendInfo& info, const BYTE* data, DWORD length) override;
  void CloseTransport() override;
  void SendHello(bool reliable) override;
  [[nodiscard]] bool AcceptReceived(const PacketHeader& header) override;
  [[nodiscard]] const char16_t* LogTag() const override;

  // What the relayed kind adds on the way out: whether a packet may leave now, the bytes a
  // frame travels as, and the count of unreliable bytes sent.
  [[nodiscard]] virtual bool MaySend(const SendInfo& info) const;
  [[nodiscard]] virtual bool ToWire(QByteArray& frame);
  virtual void CountSent(DWORD bytes);

  // The socket's events; the bind result is not the channel's concern.
  virtual void OnSocketRecv(LPCWSTR error, LPCWSTR address, UINT port, int length, const BYTE* data, BOOL* handled);
  void OnSocketClosed(LPCWSTR error);

  // One UDP frame from address:port, on the thread the socket chose.
  void ReceiveDatagram(const QString& address, WORD port, const BYTE* data, DWORD size);
  // One UDP frame the relay server passed on: the destination stays the server.
  void ReceiveRelayedFrame(const BYTE* data, DWORD size);

  VUDPObject* m_socket = nullptr;

 private:
  // A source the peer's frames came from that has not yet answered our hello.
  struct Candidate {
    QString address;
    WORD port = 0;
    WORD helloSeq = 0;
    DWORD helloTick = 0;
  };

  [[nodiscard]] bool Decode(const BYTE* data, DWORD size, channel_frames::DecodedFrame& decoded) const;
  // Decode for a received datagram: a frame that does not decode is logged.
  [[nodiscard]] bool DecodeReceived(const BYTE* data, DWORD size, channel_frames::DecodedFrame& decoded) const;
  [[nodiscard]] bool Encode(SendInfo& info, const BYTE* data, DWORD length, QByteArray& frame) const;
  // Follows the peer to a new source once the source answered the hello sent to it.
  void FollowSource(const QString& address, WORD port, const PacketHeader& header);
  void SendHelloTo(const QString& address, WORD port, WORD seq);
  [[nodiscard]] bool HireOutOfTime(WORD seq) const;

  ServiceSource m_services;
  DWORD m_selfUin = 0;
  int m_lastFireSeq = -1;
  DWORD m_lastFireTick = 0;
  CLongCnnReliableUdpSender* m_udpSender = nullptr;  // m_sender, as its kind
  // Guards the remote address and port and the candidate: the receive thread may move them.
  mutable std::mutex m_addressLock;
  Candidate m_candidate;
  ComPtr<peerway::CUdpSocketAdapter<CLongCnnUdpChannel>> m_socketSink;
};
