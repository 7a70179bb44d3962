/*
 * Sends and receives peer frames as datagrams and keeps track of where the peer can be reached.
 * Outgoing packets are encoded, passed through the hooks a derived kind may override, and then
 * given either to the reliable sender or straight to the socket. Incoming datagrams are decoded,
 * checked for a changed source and routed on; duplicates and outdated Hire commands are refused
 * before they count as received. The remote address, its port and the candidate source share one
 * lock, since the receive thread may change them while another thread sends. The socket must be
 * set before the start.
 */
#include "kinds/udp_channel.h"

#include <new>

#include "channel/packet_header.h"
#include "helpers/peer_identity.h"
#include "helpers/socket_adapters.h"
#include "interfaces/peer_channel.h"
#include "kernel/version.h"
#include "kinds/channel_frames.h"
#include "kinds/realtime_switch.h"
#include "port/messages.h"
#include "reliable/reliable_udp_sender.h"
#include "shared/base_data.h"
#include "shared/misc_util.h"
#include "shared/module_log.h"

namespace {

constexpr const char16_t* kUdpChannelTag = u"UDPCHANNEL";
constexpr int kCloseCopies = 5;
constexpr int kFirstHellos = 3;
// A source that has not answered is asked again after this long.
constexpr DWORD kSourceHelloInterval = 2000;
// A Hire older than a Fire is stale for this long after the Fire.
constexpr DWORD kHireAfterFireWindow = 16000;
// How close to either end of the 16-bit range two sequence numbers must be to count as a wrap.
constexpr WORD kWrapMargin = 4;

}  // namespace

HRESULT CLongCnnUdpChannel::CreateInstance(ComPtr<CLongCnnUdpChannel>& channel) {
  channel = ComPtr<CLongCnnUdpChannel>(new (std::nothrow) CLongCnnUdpChannel);
  return channel ? S_OK : E_OUTOFMEMORY;
}

// OnSocketRecv is virtual, so the member pointer given here still reaches the override of a
// derived channel. The null stands in the place of a handler this channel does not need.
CLongCnnUdpChannel::CLongCnnUdpChannel()
    : m_services(peerway::PlatformService),
      m_socketSink(peerway::CUdpSocketAdapter<CLongCnnUdpChannel>::Make(
          this, nullptr, &CLongCnnUdpChannel::OnSocketRecv, &CLongCnnUdpChannel::OnSocketClosed)) {}

CLongCnnUdpChannel::~CLongCnnUdpChannel() {
  // Detached first, so that no socket event is forwarded to a channel that is being taken apart.
  m_socketSink->Detach();
  peerway::HoldSocket(m_socket, static_cast<VUDPObject*>(nullptr), m_socketSink.get());
  m_sender.reset();
}

void CLongCnnUdpChannel::SetSocket(VUDPObject* socket) {
  if (socket) peerway::HoldSocket(m_socket, socket, m_socketSink.get());
}

void CLongCnnUdpChannel::SetServices(ServiceSource services) { m_services = std::move(services); }

HRESULT CLongCnnUdpChannel::Start() {
  if (!m_socket) return E_FAIL;
  ModuleLog::Write(u"-", 0, u"--", 2, LogTag(), u"PrepareRun SNID[%u] toUin[%u] targetIP[%s][%d]", m_sessionId,
                   m_info.targetUin, m_info.remoteAddress.utf16(), int(m_info.remotePort));
  auto sender = std::make_unique<CLongCnnReliableUdpSender>(m_socket);
  sender->SetDestination(m_info.remoteAddress, m_info.remotePort);
  sender->SetTimeoutSink(ChannelTimeoutSink());
  // A plain pointer to the object m_sender owns; it gives access to the calls that only the UDP
  // sender has.
  m_udpSender = sender.get();
  m_sender = std::move(sender);
  // Must come before the hellos, because every encoded frame carries this Uin as its sender.
  m_selfUin = peerway::OwnUin(m_services);
  m_state = ChannelState::kIdle;
  for (int i = 0; i < kFirstHellos; ++i) SendHello(false);
  SendHello(true);
  return S_OK;
}

QString CLongCnnUdpChannel::RemoteAddress() const {
  std::lock_guard lock(m_addressLock);
  return m_info.remoteAddress;
}

WORD CLongCnnUdpChannel::RemotePort() const {
  std::lock_guard lock(m_addressLock);
  return m_info.remotePort;
}

void CLongCnnUdpChannel::SendHello(bool reliable) { SendHelloProbe(reliable, 40, 2); }

// Only the low 8 bits of the unique id go into the frame. The own Uin is known only after the
// start.
bool CLongCnnUdpChannel::Encode(SendInfo& info, const BYTE* data, DWORD length, QByteArray& frame) const {
  const channel_frames::UdpIdentity identity{m_selfUin, m_info.targetUin, Version::GetMainVersion(),
                                             Version::GetSubVersion()};
  return channel_frames::EncodeUdpFrame(info, data, length, identity, BYTE(MiscUtil::MakeUniqueId()), frame);
}

bool CLongCnnUdpChannel::Decode(const BYTE* data, DWORD size, channel_frames::DecodedFrame& decoded) const {
  const channel_frames::UdpIdentity identity{m_selfUin, m_info.targetUin, 0, 0};
  return channel_frames::DecodeUdpFrame(data, size, identity, decoded);
}

// The direct kind adds nothing: every packet may leave, the frame travels as it is and nothing is
// counted.
bool CLongCnnUdpChannel::MaySend(const SendInfo&) const { return true; }
bool CLongCnnUdpChannel::ToWire(QByteArray&) { return true; }
void CLongCnnUdpChannel::CountSent(DWORD) {}

// The frame is brought into its wire form before the two ways part, so the reliable sender holds
// the same bytes a direct send would use. Reliable packets go to the destination set on that
// sender, not to the address read here.
bool CLongCnnUdpChannel::SendPacket(SendInfo& info, const BYTE* data, DWORD length) {
  if (IsDead() || !MaySend(info)) return false;
  QByteArray frame;
  if (!Encode(info, data, length, frame) || !ToWire(frame)) return false;
  if (info.bNeedReply) {
    const QByteArray payload(reinterpret_cast<const char*>(data), int(length));
    return m_udpSender && m_udpSender->SendReliable(info, payload, frame, info.bDelaySend);
  }
  if (!m_socket) return false;
  QString address;
  WORD port = 0;
  {
    // Address and port are copied together, so a move of the peer cannot mix an old address with a
    // new port, and the lock is not held during the send.
    std::lock_guard lock(m_addressLock);
    address = m_info.remoteAddress;
    port = m_info.remotePort;
  }
  // A datagram the system refuses is a failed send (the caller may try again); one taken
  // may still be lost, as any datagram.
  if (m_socket->SendTo(address, port, int(frame.size()), reinterpret_cast<const BYTE*>(frame.constData())) < 0)
    return false;
  CountSent(DWORD(frame.size()));
  return true;
}

// A datagram may be lost, so the close is sent several times. The state changes last because
// SendPacket refuses everything once the channel is dead.
void CLongCnnUdpChannel::CloseTransport() {
  for (int i = 0; i < kCloseCopies; ++i) {
    SendInfo close;
    close.wCmd = PeerCommand::kChannelControl;
    close.cSubCmd = PeerCommand::kClose;
    (void)SendNumbered(close, nullptr, 0);
  }
  m_state = ChannelState::kClosed;
}

void CLongCnnUdpChannel::SwitchSocketRealtime(bool on) {
  SwitchSocketToReceiveThread(m_socket, on, m_realtimeRecv, m_realtimeActive, this);
}

void CLongCnnUdpChannel::OnSocketRecv(LPCWSTR error, LPCWSTR address, UINT port, int length, const BYTE* data, BOOL*) {
  if (error || !data || length <= 0) return;
  ReceiveDatagram(QString::fromUtf16(address), WORD(port), data, DWORD(length));
}

bool CLongCnnUdpChannel::DecodeReceived(const BYTE* data, DWORD size, channel_frames::DecodedFrame& decoded) const {
  if (Decode(data, size, decoded)) return true;
  ModuleLog::Write(u"-", 0, u"--", 2, kUdpChannelTag, u"收到UDP数据，解包出错！");
  return false;
}

// Only a frame that decodes for this pair of Uins can start or complete a change of source. The
// frame is routed on whatever FollowSource decides; an unconfirmed source affects where we send,
// not what we take.
void CLongCnnUdpChannel::ReceiveDatagram(const QString& address, WORD port, const BYTE* data, DWORD size) {
  channel_frames::DecodedFrame decoded;
  if (!DecodeReceived(data, size, decoded)) return;
  FollowSource(address, port, decoded.header);
  RouteReceived(decoded.header, decoded.payload, decoded.payloadLength, data, size);
}

void CLongCnnUdpChannel::ReceiveRelayedFrame(const BYTE* data, DWORD size) {
  channel_frames::DecodedFrame decoded;
  if (!DecodeReceived(data, size, decoded)) return;
  RouteReceived(decoded.header, decoded.payload, decoded.payloadLength, data, size);
}

// If the peer moves from port 4000 to 4001, its first frame from 4001 makes that source the
// candidate and sends it a hello. Traffic keeps going to 4000 until a hello acknowledgement with
// the same sequence number comes from 4001. There is one candidate at a time, so a frame from a
// third source replaces it.
void CLongCnnUdpChannel::FollowSource(const QString& address, WORD port, const PacketHeader& header) {
  std::unique_lock lock(m_addressLock);
  if (address == m_info.remoteAddress && port == m_info.remotePort) return;
  const bool answered = header.wCmd == PeerCommand::kChannelControlAck && header.cSubCmd == PeerCommand::kHello &&
                        header.wSeq == m_candidate.helloSeq && address == m_candidate.address &&
                        port == m_candidate.port;
  if (answered) {
    m_info.remoteAddress = address;
    m_info.remotePort = port;
    m_candidate = Candidate{};
    // The reliable sender keeps its own destination, so it has to be moved along with the stored
    // one.
    if (m_udpSender) m_udpSender->SetDestination(address, port);
    lock.unlock();
    ModuleLog::Write(u"-", 0, u"--", 2, kUdpChannelTag, u"OnUDPRecv SNID[%u] toUin[%u] SetDestAddr[%s][%d]",
                     m_sessionId, m_info.targetUin, address.utf16(), int(port));
    return;
  }
  const DWORD now = GetTickCount();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
  // it is 512 ms.
  if (address == m_candidate.address && port == m_candidate.port && now - m_candidate.helloTick < kSourceHelloInterval)
    return;
  const WORD seq = m_seqManager.GetNextSendSeq(m_info.targetUin, PeerCommand::kChannelControl);
  // Stored before the hello leaves, so that even a very quick answer finds its candidate.
  m_candidate = Candidate{address, port, seq, now};
  lock.unlock();
  SendHelloTo(address, port, seq);
}

// Goes straight to the socket, because the usual send would use the current destination instead of
// the source being tested.
void CLongCnnUdpChannel::SendHelloTo(const QString& address, WORD port, WORD seq) {
  SendInfo hello;
  hello.wCmd = PeerCommand::kChannelControl;
  hello.cSubCmd = PeerCommand::kHello;
  hello.wSeq = seq;
  QByteArray frame;
  if (!m_socket || !Encode(hello, nullptr, 0, frame) || !ToWire(frame)) return;
  (void)m_socket->SendTo(address, port, int(frame.size()), reinterpret_cast<const BYTE*>(frame.constData()));
}

void CLongCnnUdpChannel::OnRawRecv(DWORD length, const BYTE* data) {
  channel_frames::DecodedFrame decoded;
  if (!Decode(data, length, decoded)) return;
  ReceivePacket(decoded.header, decoded.payload, decoded.payloadLength);
}

// Runs the duplicate test first, so a repeated Fire does not restart the time window that its
// first copy opened.
bool CLongCnnUdpChannel::AcceptReceived(const PacketHeader& header) {
  if (m_seqManager.IsCmdSeqRecved(header.dwFromUin, header.wCmd, header.wSeq)) return false;
  if (header.wCmd != PeerCommand::kChannelControl) return true;
  if (header.cSubCmd == PeerCommand::kHire && HireOutOfTime(header.wSeq)) {
    ModuleLog::Write(u"-", 0, u"--", 2, kUdpChannelTag, u"IsHireCmdOutOfTime m_nLastFireSeq[%d],wSeq[%d]",
                     m_lastFireSeq, int(header.wSeq));
    return false;
  }
  if (header.cSubCmd == PeerCommand::kFire) {
    m_lastFireSeq = header.wSeq;
    m_lastFireTick = GetTickCount();
  }
  return true;
}

// After a Fire with sequence 100, a Hire with 99 is stale for 16 seconds, while 101 is a new one
// and passes. With a Fire at 65533, a Hire at 2 passes as wrapped (2 <= 4 and 65533 >= 65531), but
// one at 10 does not. A last sequence of -1 means that no Fire has come yet.
bool CLongCnnUdpChannel::HireOutOfTime(WORD seq) const {
  if (m_lastFireSeq < 0 || seq > m_lastFireSeq || GetTickCount() - m_lastFireTick >= kHireAfterFireWindow) return false;
  // The peer's sequence ran over 65535 since the Fire.
  const bool wrapped = seq <= kWrapMargin && m_lastFireSeq >= 0xFFFF - kWrapMargin;
  return !wrapped;
}

void CLongCnnUdpChannel::OnSocketClosed(LPCWSTR) {
  // A channel that is already dead has nothing more to report, so a late socket event does not
  // notify a second time.
  if (IsDead()) return;
  m_state = ChannelState::kClosed;
  ComPtr<IBaseData> context;
  if (BaseData::CreateData(context.Put())) {
    (void)context->SetStr(u"strCloseDescription", u"close by peer");
    (void)context->SetDword(u"dwCloseErrorCode", 0);
  }
  // The notice goes out even when the context could not be created; it then carries a null
  // context.
  NotifyClose(context.get());
}

const char16_t* CLongCnnUdpChannel::LogTag() const { return kUdpChannelTag; }
