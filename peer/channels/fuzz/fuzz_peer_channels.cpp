// Feeds what a peer (or a relay server forwarding it) may send to a started channel of each
// kind: the first byte picks the kind (direct or relayed TCP, direct or relayed UDP), the rest
// is a run of pieces (a length byte, then the bytes; length 0 lets a second pass on the
// hand-driven clock). TCP pieces arrive as the framed stream delivers them, UDP ones as
// datagrams from the peer's address or a second one; the relayed kinds get each piece as relayed content.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QCoreApplication>

#include "../tests/kinds/kinds_test_support.h"
#include "kinds/tcp_relay_channel.h"
#include "kinds/udp_relay_channel.h"
#include "testing/manual_clock.h"
#include "testing/net/recording_sockets.h"

namespace {

using namespace kinds_test;

testing_support::ScopedManualClock* g_clock = nullptr;
const QString kPeerAddress = QStringLiteral("127.0.0.9");
constexpr WORD kPeerPort = 7000;

ConnectionInfo PathTo(int protocolType, bool relayed) {
  ConnectionInfo info;
  info.remoteAddress = kPeerAddress;
  info.remotePort = kPeerPort;
  info.targetUin = kPeerUin;
  info.protocolType = DWORD(protocolType);
  info.connectionKind = relayed ? ChannelPath::kRelayed : ChannelPath::kDirect;
  return info;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  g_clock = new testing_support::ScopedManualClock;  // kept for the run
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int kind = data[0] % 4;
  const bool relayed = kind % 2 == 1;
  const auto tcp = testing_net::RecordingTcpStream::Create();
  const auto udp = testing_net::RecordingUdp::Create();
  ComPtr<CLongCnnChannelBase> channel;
  if (kind == 0) {
    ComPtr<CLongCnnTcpDirChannel> made;
    if (FAILED(CLongCnnTcpDirChannel::CreateInstance(made))) return 0;
    made->SetSocket(tcp.get());
    channel = made;
  } else if (kind == 1) {
    ComPtr<CLongCnnTcpSvrRelayChannel> made;
    if (FAILED(CLongCnnTcpSvrRelayChannel::CreateInstance(made))) return 0;
    made->SetSocket(tcp.get());
    (void)made->SetRelayCodec(RoomCodec());
    channel = made;
  } else {
    ComPtr<CLongCnnUdpChannel> made;
    if (kind == 2) {
      if (FAILED(CLongCnnUdpChannel::CreateInstance(made))) return 0;
    } else {
      ComPtr<CLongCnnUdpSvrRelayChannel> relay;
      if (FAILED(CLongCnnUdpSvrRelayChannel::CreateInstance(relay))) return 0;
      (void)relay->SetRelayCodec(RoomCodec());
      made = relay;
    }
    made->SetSocket(udp.get());
    made->SetServices(SignedInServices(kOwnUin));
    channel = made;
  }
  channel->SetConnectionInfo(PathTo(kind < 2 ? ChannelPath::kTcp : ChannelPath::kUdp, relayed));
  if (FAILED(channel->Start())) return 0;

  for (std::size_t at = 1; at < size;) {
    const std::size_t length = data[at++];
    if (length == 0) {
      (*g_clock)->advance(1000);
      continue;
    }
    const std::size_t end = at + length < size ? at + length : size;
    const QByteArray piece(reinterpret_cast<const char*>(data + at), qsizetype(end - at));
    at = end;
    const QByteArray bytes = relayed ? Relayed(piece) : piece;
    if (kind < 2)
      tcp->Deliver(bytes);
    else
      udp->Deliver(kPeerAddress, WORD(kPeerPort + length % 2), bytes);  // now and then from elsewhere
  }
  return 0;
}
