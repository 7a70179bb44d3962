// The channel over a direct TCP connection to the peer. The connection is NetWork's framed
// stream with the peer framing, so each received call holds one whole frame and each write
// takes a whole frame or nothing. Reliable packets must be sent from the creator thread.
#pragma once

#include <memory>

#include <QByteArray>

#include "channel/long_cnn_channel_base.h"

class CLongCnnReliableTcpSender;
class VTCPSocket;
namespace channel_frames {
struct DecodedFrame;
}  // namespace channel_frames
namespace peerway {
template <typename Owner>
class CTcpStreamAdapter;
}  // namespace peerway

class ZV_TEST_API CLongCnnTcpDirChannel : public CLongCnnChannelBase {
 public:
  // E_OUTOFMEMORY when the channel cannot be made.
  [[nodiscard]] static HRESULT CreateInstance(ComPtr<CLongCnnTcpDirChannel>& channel);

  // Holds `socket` and registers with it, letting go of an earlier one; null is ignored.
  void SetSocket(VTCPSocket* socket);
  // Needs a socket: creates the reliable sender, becomes Idle and sends the first hello.
  [[nodiscard]] HRESULT Start() override;

 protected:
  CLongCnnTcpDirChannel();
  ~CLongCnnTcpDirChannel() override;

  void OnRawRecv(DWORD length, const BYTE* data) override;
  void SwitchSocketRealtime(bool on) override;
  [[nodiscard]] bool SendPacket(SendInfo& info, const BYTE* data, DWORD length) override;
  void CloseTransport() override;
  void SetRealtimePreference(bool on) override;
  void SendHello(bool reliable) override;
  [[nodiscard]] const char16_t* LogTag() const override;

  // The stream's events; an event with an error does nothing.
  virtual void OnSocketWritable(LPCWSTR error);
  virtual void OnSocketRecv(LPCWSTR error, int length, const BYTE* data, BOOL* handled);
  virtual void OnSocketClosed(LPCWSTR error);

  // Creates the reliable sender on the socket, with the time-out handler that closes the channel.
  void CreateSender();
  // One whole frame as the stream delivered it, on the thread the stream chose.
  void ReceiveFrame(const BYTE* frame, DWORD size);
  [[nodiscard]] bool OnCreatorThread() const;
  void LogForeignReliableSend(const SendInfo& info) const;

  VTCPSocket* m_socket = nullptr;
  CLongCnnReliableTcpSender* m_tcpSender = nullptr;  // m_sender, as its kind

 private:
  class TimeoutHandler;

  // Logs a frame that does not decode.
  [[nodiscard]] static bool DecodeFrame(const BYTE* frame, DWORD size, channel_frames::DecodedFrame& decoded);

  const DWORD m_creatorThread;
  ComPtr<peerway::CTcpStreamAdapter<CLongCnnTcpDirChannel>> m_socketSink;
  std::unique_ptr<TimeoutHandler> m_timeoutHandler;
};
