/*
 * Runs a channel over one framed TCP socket. SetSocket must come before Start, which builds the
 * reliable sender on that socket and, unless the path is relayed, sends the first hello.
 * SendPacket hands packets that need a reply to the sender and writes the others straight to the
 * socket; received frames enter through OnSocketRecv, are decoded and routed on. A timeout from
 * the sender goes to the channel's timeout sink, and a connection closed by the other side ends in
 * NotifyClose.
 */
#include "kinds/tcp_dir_channel.h"

#include <new>

#include "channel/packet_header.h"
#include "helpers/socket_adapters.h"
#include "interfaces/peer_channel.h"
#include "kinds/channel_frames.h"
#include "kinds/realtime_switch.h"
#include "port/messages.h"
#include "reliable/reliable_tcp_sender.h"
#include "shared/module_log.h"

namespace {

constexpr const char16_t* kTcpDirChannelTag = u"CLongCnnTcpDirChannel";
// The peer's loss-rate report request is not worth a channel.
constexpr WORD kUnclosingCommand = 18;

// The stream's options as NetWork takes them.
constexpr int kTcpLevel = 6;
constexpr int kNoDelay = 1;
constexpr int kSendBuffer = 4097;
constexpr int kReceiveBuffer = 4098;
constexpr int kRealtimeBuffer = 8192;
constexpr int kBulkBuffer = 102400;

}  // namespace

// The reliable sender gave up on a packet: the path is dead, so the channel closes.
class CLongCnnTcpDirChannel::TimeoutHandler final : public IReliableSendTimeout {
 public:
  explicit TimeoutHandler(CLongCnnTcpDirChannel& channel) : m_channel(channel) {}
  void OnChannelTimeout(CLongCnnReliableSenderBase* sender, WORD wCmd, BYTE cSubCmd, WORD wSeq) override {
    if (wCmd == kUnclosingCommand) return;
    m_channel.ChannelTimeoutSink()->OnChannelTimeout(sender, wCmd, cSubCmd, wSeq);
  }

 private:
  CLongCnnTcpDirChannel& m_channel;
};

HRESULT CLongCnnTcpDirChannel::CreateInstance(ComPtr<CLongCnnTcpDirChannel>& channel) {
  channel = ComPtr<CLongCnnTcpDirChannel>(new (std::nothrow) CLongCnnTcpDirChannel);
  return channel ? S_OK : E_OUTOFMEMORY;
}

// The constructing thread is recorded here, and SendPacket later takes reliable packets from that
// thread alone. The socket adapter gets a bare pointer to the channel, which is why the destructor
// has to detach it.
CLongCnnTcpDirChannel::CLongCnnTcpDirChannel()
    : m_creatorThread(GetCurrentThreadId()),
      m_socketSink(peerway::CTcpStreamAdapter<CLongCnnTcpDirChannel>::Make(
          this, &CLongCnnTcpDirChannel::OnSocketWritable, &CLongCnnTcpDirChannel::OnSocketRecv,
          &CLongCnnTcpDirChannel::OnSocketClosed)),
      m_timeoutHandler(std::make_unique<TimeoutHandler>(*this)) {}

CLongCnnTcpDirChannel::~CLongCnnTcpDirChannel() {
  // Detached first, so that letting go of the socket cannot call back into a channel that is being
  // destroyed.
  m_socketSink->Detach();
  peerway::HoldSocket(m_socket, static_cast<VTCPSocket*>(nullptr), m_socketSink.get());
  // The sender was given a bare pointer to the timeout handler, so it goes here, while
  // m_timeoutHandler still exists.
  m_sender.reset();
}

void CLongCnnTcpDirChannel::SetSocket(VTCPSocket* socket) {
  if (socket) peerway::HoldSocket(m_socket, socket, m_socketSink.get());
}

void CLongCnnTcpDirChannel::CreateSender() {
  auto sender = std::make_unique<CLongCnnReliableTcpSender>(m_socket);
  sender->SetTimeoutSink(m_timeoutHandler.get());
  // A second, non-owning pointer of the concrete type, for SendReliable and Flush; taken before
  // the move empties the local one.
  m_tcpSender = sender.get();
  m_sender = std::move(sender);
}

HRESULT CLongCnnTcpDirChannel::Start() {
  if (!m_socket) return E_FAIL;
  // Created before the hello, since SendPacket refuses a packet that needs a reply while
  // m_tcpSender is null.
  CreateSender();
  m_state = ChannelState::kIdle;
  SendHello(true);
  return S_OK;
}

bool CLongCnnTcpDirChannel::OnCreatorThread() const { return GetCurrentThreadId() == m_creatorThread; }

void CLongCnnTcpDirChannel::LogForeignReliableSend(const SendInfo& info) const {
  ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"ERROR：需要马上修改，在多线程中发送可靠消息包 wCmd[%d] cSubTye[%d]",
                   int(info.wCmd), int(info.cSubCmd));
}

void CLongCnnTcpDirChannel::SendHello(bool reliable) {
  // A relayed path keeps itself alive through the relay server.
  if (m_info.connectionKind == DWORD(ChannelPath::kRelayed)) return;
  SendHelloProbe(reliable, 16, 5);
}

bool CLongCnnTcpDirChannel::SendPacket(SendInfo& info, const BYTE* data, DWORD length) {
  if (IsDead()) return false;
  QByteArray frame;
  if (!channel_frames::EncodeTcpFrame(info, data, length, frame)) return false;
  if (info.bNeedReply) {
    // Other threads may send only packets that need no reply; a reliable one from them is logged
    // and refused.
    if (!OnCreatorThread()) {
      LogForeignReliableSend(info);
      return false;
    }
    if (!m_tcpSender) return false;
    // For an empty command this stays empty, although the encoded frame carries the filler byte.
    const QByteArray payload(reinterpret_cast<const char*>(data), int(length));
    const BOOL taken = m_tcpSender->SendReliable(info, payload, frame, info.bDelaySend);
    (void)m_tcpSender->Flush();
    // Tells whether the sender took the packet, whatever the flush achieved; OnSocketWritable
    // flushes again once the socket can take more.
    return taken != 0;
  }
  // The framed stream takes the whole frame or nothing; nothing is retried.
  return m_socket &&
         m_socket->Send(reinterpret_cast<const BYTE*>(frame.constData()), int(frame.size())) == frame.size();
}

void CLongCnnTcpDirChannel::CloseTransport() {
  if (m_socket) m_socket->Close();
  m_state = ChannelState::kClosed;
}

// The receive buffer is written only when the preference goes off, so turning it on again leaves
// that buffer as the last off call set it.
void CLongCnnTcpDirChannel::SetRealtimePreference(bool on) {
  if (!m_socket) return;
  const int noDelay = on ? 1 : 0;
  const int sendBuffer = on ? kRealtimeBuffer : kBulkBuffer;
  (void)m_socket->SetSockOpt(kNoDelay, &noDelay, sizeof noDelay, kTcpLevel);
  (void)m_socket->SetSockOpt(kSendBuffer, &sendBuffer, sizeof sendBuffer, ZV_SOL_SOCKET);
  // A small send buffer keeps our own packets from queueing; a small receive buffer only
  // throttles the peer: below one segment (64 KB on the loopback) it stalls the connection.
  // So the realtime preference leaves the receive buffer to the system.
  if (!on) (void)m_socket->SetSockOpt(kReceiveBuffer, &kBulkBuffer, sizeof kBulkBuffer, ZV_SOL_SOCKET);
  ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"%s",
                   on ? u"bRealtimePreference = TRUE,Set bNoDelay=TRUE TcpBuf = 8K"
                      : u"bRealtimePreference = FALSE,Set bNoDelay=FALSE TcpBuf = 100K");
}

// Turning it off after an attach that never succeeded leaves the socket alone, because
// m_realtimeActive is then still false.
void CLongCnnTcpDirChannel::SwitchSocketRealtime(bool on) {
  SwitchSocketToReceiveThread(m_socket, on, m_realtimeRecv, m_realtimeActive, this);
}

void CLongCnnTcpDirChannel::OnSocketRecv(LPCWSTR error, int length, const BYTE* data, BOOL*) {
  // The sign is checked before the cast: a length of -1 would become 4294967295 as a DWORD.
  if (error || !data || length <= 0) return;
  ReceiveFrame(data, DWORD(length));
}

bool CLongCnnTcpDirChannel::DecodeFrame(const BYTE* frame, DWORD size, channel_frames::DecodedFrame& decoded) {
  if (channel_frames::DecodeTcpFrame(frame, size, decoded)) return true;
  ModuleLog::Write(u"-", 0, u"--", 2, kTcpDirChannelTag, u"TCP解包出错！");
  return false;
}

void CLongCnnTcpDirChannel::ReceiveFrame(const BYTE* frame, DWORD size) {
  channel_frames::DecodedFrame decoded;
  if (DecodeFrame(frame, size, decoded))
    RouteReceived(decoded.header, decoded.payload, decoded.payloadLength, frame, size);
}

// Takes the same frame layout as ReceiveFrame but goes straight to ReceivePacket, without passing
// through RouteReceived.
void CLongCnnTcpDirChannel::OnRawRecv(DWORD length, const BYTE* data) {
  channel_frames::DecodedFrame decoded;
  if (DecodeFrame(data, length, decoded)) ReceivePacket(decoded.header, decoded.payload, decoded.payloadLength);
}

void CLongCnnTcpDirChannel::OnSocketWritable(LPCWSTR error) {
  if (error) return;
  // The reliable sender gets the writable socket first. NotifySendReady follows only when Flush
  // answers 0 or no sender exists yet.
  if (m_tcpSender && m_tcpSender->Flush() != 0) return;
  NotifySendReady();
}

void CLongCnnTcpDirChannel::OnSocketClosed(LPCWSTR) {
  // Closed is final: a connection closed after Close, or a second notice, tells nobody.
  if (IsDead()) return;
  // Set before NotifyClose, so that code called from the notice already finds the channel closed
  // and cannot send on it.
  m_state = ChannelState::kClosed;
  ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"TCP关闭 TargetUin[%u] SID[%u] bActive[%d] wCnnId[%d]",
                   m_info.targetUin, m_sessionId, int(m_bActive), int(m_info.connectorId));
  NotifyClose(nullptr);
}

const char16_t* CLongCnnTcpDirChannel::LogTag() const { return kTcpDirChannelTag; }
