// The UDP connectors' common part: one UDP socket, a reliable sender for the test packets
// (server datagrams of command 10 carrying the connector context body), the check of every
// received test packet, the exchange of sub-commands that proves datagrams pass both ways,
// and the finishing steps into a UDP channel.
#pragma once

#include <memory>
#include <span>

#include "connectors/connector_common.h"
#include "reliable/reliable_sender.h"

class CLongCnnReliableUdpSender;
class VUDPObject;
struct IProtocolParseBase;
namespace peerway {
class IDatagramCodec;
template <typename Owner>
class CUdpSocketAdapter;
}  // namespace peerway

// Test sub-commands ("wSubCmd").
namespace UdpSubCmd {
inline constexpr WORD kNone = 0;
inline constexpr WORD kReTestChannel2 = 3;        // SUBCMD_RE_TEST_CHANNEL2
inline constexpr WORD kTestChannel1 = 4;          // SUBCMD_TEST_CHANNEL1
inline constexpr WORD kAnswerTestChannel1 = 5;    // SUBCMD_ANSWER_TEST_CHANNEL1
inline constexpr WORD kAckMakeChannel = 6;        // SUBCMD_ACK_MAKE_CHANNEL
inline constexpr WORD kAnswerAckMakeChannel = 7;  // SUBCMD_ANSWER_ACK_MAKE_CHANNEL
inline constexpr WORD kTestInLan = 8;             // SUBCMD_TEST_IN_LAN
}  // namespace UdpSubCmd

class ZV_TEST_API CConDUdpBase : public CConDCommon, private IReliableSendTimeout {
 public:
  ~CConDUdpBase() override;

  BOOL Stop() override;
  // Codes a test packet with `wSubCmd`, drops every packet still being retried and sends it
  // to the peer address; 0 when it could not be coded, else the reliable sender's answer.
  [[nodiscard]] BOOL SendSubCmd(WORD wSubCmd);

  // One step of the exchange: on receiving `on` (the expected sub-command), send `reply`
  // (none when 0), then expect `next` or finish.
  struct Step {
    WORD on;
    WORD reply;
    WORD next;
    bool finish;
    const char16_t* log;  // a session log line ending in ",…IP[%s:%d]" of the peer, or null
  };

 protected:
  CConDUdpBase(WORD kind, const char16_t* tag, ServiceSource services, std::span<const Step> steps);

  // A new socket (direct, or through the user's SOCKS5 proxy when one is set) with this
  // connector's call-back on it; false when none can be made.
  [[nodiscard]] bool CreateSocket(bool direct);
  // The reliable sender, datagram codec and context body; sets the connecting flag.
  [[nodiscard]] bool StartBase();
  // Opens the socket on any local port; a refused open closes it.
  [[nodiscard]] bool OpenSocket();

  virtual void OnSocketOpen(LPCWSTR error, LPCWSTR address, UINT port) = 0;
  // Datagrams that are not test packets (first byte not 0) reach this; dropped here.
  virtual void OnOtherDatagram(LPCWSTR address, UINT port, int length, const BYTE* data);
  // A test packet that timed out; ends the attempt with 1 while connecting.
  virtual void OnSendTimeout(WORD wCmd);

  // Reports `code`; 0 hands the socket to a started UDP channel. The owner may delete the
  // connector inside: touch nothing after it.
  void Finish(DWORD code);
  // A datagram to `address` through the reliable sender.
  [[nodiscard]] BOOL SendReliableTo(const QString& address, WORD port, const SendInfo& info, const QByteArray& packet);
  void CancelRetries();

  bool m_connecting = false;
  WORD m_expected = UdpSubCmd::kNone;
  // Logs every test packet that reads well, expected or not.
  bool m_logsEveryTestPacket = false;
  ComPtr<VUDPObject> m_socket;

 private:
  void OnRecv(LPCWSTR error, LPCWSTR address, UINT port, int length, const BYTE* data, BOOL* handled);
  void OnClose(LPCWSTR) {}
  void OnChannelTimeout(CLongCnnReliableSenderBase* sender, WORD wCmd, BYTE cSubType, WORD wSeq) override;
  // The sub-command of a test packet from the peer for this session; false when foreign.
  [[nodiscard]] bool ReadTestPacket(int length, const BYTE* data, WORD& subCmd);
  void DropSocketSink();

  std::span<const Step> m_steps;
  ComPtr<peerway::CUdpSocketAdapter<CConDUdpBase>> m_socketSink;
  std::unique_ptr<CLongCnnReliableUdpSender> m_sender;
  std::unique_ptr<peerway::IDatagramCodec> m_codec;
  ComPtr<IProtocolParseBase> m_contextCoder;
  ComPtr<IBaseData> m_context;
  WORD m_testSeq = 100;
};
