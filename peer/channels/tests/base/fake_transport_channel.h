// A channel kind for tests: it records every frame the channel base sends instead of
// encoding it, passes reliable ones to a UDP reliable sender over a recording socket (so
// acknowledgements and time-outs act as on a real path), and feeds test frames into the
// base's receive path. Raw frames are "cmd (2 bytes) sub (1) seq (2) payload".
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>

#include "channel/long_cnn_channel_base.h"
#include "channel/packet_header.h"
#include "interfaces/peer_channel.h"
#include "reliable/reliable_udp_sender.h"
#include "testing/net/recording_sockets.h"

class FakeTransportChannel final : public CLongCnnChannelBase {
 public:
  struct Frame {
    SendInfo info;
    QByteArray payload;
  };
  static constexpr DWORD kPeerUin = 20002;

  static ComPtr<FakeTransportChannel> Create(LONG protocolType = 1) {
    ComPtr<FakeTransportChannel> channel(new FakeTransportChannel);
    ConnectionInfo info;
    info.remoteAddress = QStringLiteral("127.0.0.9");
    info.remotePort = 7000;
    info.targetUin = kPeerUin;
    info.protocolType = protocolType;
    info.connectionKind = 0;
    info.connectorId = 2;
    channel->SetConnectionInfo(info);
    return channel;
  }

  HRESULT Start() override {
    auto sender = std::make_unique<CLongCnnReliableUdpSender>(udp.get());
    sender->SetDestination(m_info.remoteAddress, m_info.remotePort);
    sender->SetTimeoutSink(ChannelTimeoutSink());
    m_sender = std::move(sender);
    m_state = ChannelState::kIdle;
    return S_OK;
  }

  // A frame from the peer, already decoded, on the main thread.
  void Receive(WORD cmd, BYTE sub, WORD seq, const QByteArray& payload = QByteArray()) {
    ReceivePacket(PacketHeader{kPeerUin, seq, cmd, sub}, reinterpret_cast<const BYTE*>(payload.constData()),
                  DWORD(payload.size()));
  }
  // A frame from the peer as the transport's receive call-back sees it, on any thread.
  void Arrive(WORD cmd, BYTE sub, WORD seq, const QByteArray& payload) {
    const QByteArray raw = Encode(cmd, sub, seq, payload);
    RouteReceived(PacketHeader{kPeerUin, seq, cmd, sub}, reinterpret_cast<const BYTE*>(payload.constData()),
                  DWORD(payload.size()), reinterpret_cast<const BYTE*>(raw.constData()), DWORD(raw.size()));
  }
  static QByteArray Encode(WORD cmd, BYTE sub, WORD seq, const QByteArray& payload) {
    QByteArray raw;
    raw.append(char(cmd >> 8)).append(char(cmd)).append(char(sub)).append(char(seq >> 8)).append(char(seq));
    return raw + payload;
  }

  // Frames sent with this command and sub-command.
  std::vector<Frame> SentOf(WORD cmd, BYTE sub) const {
    std::vector<Frame> found;
    for (const Frame& frame : sent)
      if (frame.info.wCmd == cmd && frame.info.cSubCmd == sub) found.push_back(frame);
    return found;
  }
  CLongCnnReliableSenderBase& Sender() { return *m_sender; }
  void SetState(int state) { m_state = state; }
  void SetSession(DWORD sessionId, bool active) {
    m_sessionId = sessionId;
    m_bActive = active;
  }

  ComPtr<testing_net::RecordingUdp> udp = testing_net::RecordingUdp::Create();
  std::vector<Frame> sent;
  bool refuse = false;
  int closes = 0;
  int helloRestarts = 0;
  int realtimeSwitches = 0;
  // Expires with the channel, for tests that watch who keeps it.
  const std::shared_ptr<int> lifeToken = std::make_shared<int>();

 protected:
  bool SendPacket(SendInfo& info, const BYTE* data, DWORD length) override {
    const QByteArray payload(reinterpret_cast<const char*>(data), int(length));
    sent.push_back({info, payload});
    if (refuse) return false;
    if (!info.bNeedReply) return true;
    return m_sender->SendReliable(info, payload, Encode(info.wCmd, info.cSubCmd, info.wSeq, payload), info.bDelaySend);
  }
  void CloseTransport() override {
    ++closes;
    m_state = ChannelState::kClosed;
  }
  void SendHello(bool reliable) override {
    ++helloRestarts;
    if (!reliable) return;
    if (m_probeKey) (void)m_sender->Acknowledge(m_probeKey);
    SendInfo hello;
    hello.wCmd = 39;
    hello.cSubCmd = 1;
    hello.bNeedReply = true;
    hello.bDelaySend = true;
    hello.cPacketNumPerTime = 1;
    hello.cRetryLimit = 40;
    hello.cRetryInterval = 2;
    if (SendNumbered(hello, nullptr, 0)) RecordProbe(hello);
  }
  void SwitchSocketRealtime(bool on) override {
    ++realtimeSwitches;
    m_realtimeActive = on && m_realtimeRecv;
  }
  void OnRawRecv(DWORD length, const BYTE* data) override {
    if (length < 5) return;
    const PacketHeader header{kPeerUin, WORD(data[3] << 8 | data[4]), WORD(data[0] << 8 | data[1]), data[2]};
    ReceivePacket(header, data + 5, length - 5);
  }

 private:
  FakeTransportChannel() = default;
  ~FakeTransportChannel() override = default;
};
