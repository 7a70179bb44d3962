/*
 * Runs the exchange with one relay server at a time and turns an opened room into a channel. The
 * TCP or UDP transport reports its events here: once the server is reached, the subclass calls
 * SendRequest, which notes the command in m_awaited, and OnTransportPacket passes on only what is
 * awaited. A push that the room is open leads to Finish, a lost server to OnServerFailed.
 * m_attempt guards the whole path, so late events and a second Finish have no effect on the
 * result. PrepareCodec has to succeed before a request can be built.
 */
#include "relay/relay_room_connector.h"

#include "codec/relay_room_codec.h"
#include "interfaces/peer_channel.h"
#include "kinds/channel_kinds.h"
#include "relay/relay_tcp_transport.h"
#include "relay/relay_udp_transport.h"
#include "shared/buffer.h"

using peerway::RoomCmd::kApplyRoom;
using peerway::RoomCmd::kOpenRoom;
using peerway::RoomCmd::kServerPush;

namespace {

constexpr DWORD kRoomKeySize = 16;
constexpr DWORD kRelayNetType = 1;
constexpr DWORD kTcpConnectionType = 8;
constexpr DWORD kUdpConnectionType = 7;

}  // namespace

CRelayRoomConnector::CRelayRoomConnector(WORD kind, const char16_t* tag, ServiceSource services, bool tcp)
    : CConDCommon(kind, tag, std::move(services)), m_tcp(tcp) {
  m_connectionType = tcp ? kTcpConnectionType : kUdpConnectionType;
  // The transport reports back to this same object. As a member it is destroyed before the base
  // class it refers to.
  auto& events = static_cast<RelayTransportEvents&>(*this);
  if (tcp)
    m_transport = std::make_unique<RelayTcpTransport>(events);
  else
    m_transport = std::make_unique<RelayUdpTransport>(events);
}

CRelayRoomConnector::~CRelayRoomConnector() = default;

BOOL CRelayRoomConnector::GetListenInfo(IBuffer**) { return FALSE; }

BOOL CRelayRoomConnector::GetAddress(QString&, WORD&, QString&, WORD&, IBaseData**) { return FALSE; }

BOOL CRelayRoomConnector::Stop() {
  // The transport is not touched here. Its later events are dropped because of the flag, and a
  // connection that still comes up is closed in OnTransportReady.
  m_attempt = false;
  return TRUE;
}

bool CRelayRoomConnector::PrepareCodec(DWORD peerAddress, WORD appType, WORD targetVersion, DWORD roomId) {
  // The codec is kept between calls and only its room data is filled again. After a failed Init it
  // is discarded, so the next call starts with a new one instead of using one without its setup.
  if (!m_codec) {
    m_codec = std::make_unique<peerway::CRelayRoomCodec>();
    if (!m_codec->Init(m_services)) {
      m_codec.reset();
      return false;
    }
  }
  peerway::CRelayRoomCodec::Room& room = m_codec->RoomData();
  room.targetUin = m_targetUin;
  room.peerAddress = peerAddress;
  room.appType = appType;
  room.peerVersion = targetVersion;
  room.roomId = roomId;
  const QByteArray zeros(int(kRoomKeySize), '\0');
  room.sessionKey = CBuffer(zeros.constData(), kRoomKeySize);
  room.roomKey = CBuffer(zeros.constData(), kRoomKeySize);
  return true;
}

bool CRelayRoomConnector::StartTransport() {
  if (!m_transport || !m_transport->Start(m_server)) return false;
  Log(u"尝试连接到服务器 IP[%s:%d],TargetUin[%u] SID[%u] bActive[%d]", m_server.ip.utf16(), int(m_server.port),
      m_targetUin, m_sessionId, int(m_active));
  return true;
}

QString CRelayRoomConnector::ServerAddressText() const {
  return m_transport ? m_transport->ServerAddressText() : QString();
}

bool CRelayRoomConnector::SendRoomPacket(const CBuffer& packet) { return m_transport && m_transport->Send(packet); }

void CRelayRoomConnector::SendRequest(WORD subCmd) {
  CBuffer packet;
  // Any command other than kApplyRoom builds an OpenRoom packet.
  const bool built =
      m_codec && (subCmd == kApplyRoom ? m_codec->BuildApplyRoom(packet) : m_codec->BuildOpenRoom(packet));
  if (built && packet.GetSize() > 0 && SendRoomPacket(packet)) {
    // Noted only once the packet has gone out; OnTransportPacket compares the server's answers
    // with this value.
    m_awaited = subCmd;
    return;
  }
  Log(u"%s", subCmd == kApplyRoom ? u"ERROR: Send ApplyRoom Cmd faild" : u"ERROR: Send OpenRoom Cmd faild");
  // An unsent request is never answered: this server is of no use.
  OnServerFailed();
}

void CRelayRoomConnector::OnTransportReady() {
  // The connection came up after Stop or Finish, so nobody will use it.
  if (!m_attempt) {
    m_transport->Close();
    return;
  }
  OnServerReached();
}

void CRelayRoomConnector::OnTransportFailed() {
  if (!m_attempt) return;
  if (m_tcp)
    LogSession(u"连接失败,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],Cnn To IP[%s:%d]", m_server.ip.utf16(),
               int(m_server.port));
  else
    LogSession(u"Bind失败,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d]");
  OnServerFailed();
}

void CRelayRoomConnector::OnTransportClosed() {
  if (!m_attempt) return;
  LogSession(m_tcp ? u"TCP连接关闭,通道建立失败,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d]"
                   : u"UDP连接关闭,通道建立失败,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d]");
  OnServerFailed();
}

void CRelayRoomConnector::OnTransportTimedOut() {
  if (!m_attempt) return;
  LogSession(u"通道建立失败,连接超时,尝试下一个连接,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],Cnn to IP[%s:%d]",
             m_server.ip.utf16(), int(m_server.port));
  OnServerFailed();
}

void CRelayRoomConnector::OnTransportPacket(const BYTE* data, DWORD length) {
  if (!m_attempt || !m_codec) return;
  WORD subCmd = 0;
  WORD seq = 0;
  // A packet that cannot be split is logged and dropped; the attempt goes on with the same server.
  if (!m_codec->SplitPacket(data, length, subCmd, seq)) {
    LogShort(u"错误: 解码服务器过来的数据包失败,TargetUin[%u] SID[%u] bActive[%d] ");
    return;
  }
  if (subCmd == kApplyRoom || subCmd == kOpenRoom) {
    const bool apply = subCmd == kApplyRoom;
    LogShort(apply ? u"Recv CMD_RE_APPLY_ROOM,TargetUin[%u] SID[%u] bActive[%d] "
                   : u"Recv CMD_RE_OPEN_DOOR,TargetUin[%u] SID[%u] bActive[%d] ");
    // An answer out of turn is only logged. For example, a second ApplyRoom answer finds m_awaited
    // already at kServerPush and does not reach OnRoomAnswer again.
    if (m_awaited == subCmd)
      OnRoomAnswer();
    else
      Log(apply ? u"Err: Recv CMD_RE_APPLY_ROOM[%d] != GetWaitforCmd()[%d] "
                : u"Err: Recv CMD_RE_OPEN_DOOR[%d] != GetWaitforCmd()[%d] ",
          int(subCmd), int(m_awaited));
  } else if (subCmd == kServerPush) {
    LogShort(u"Recv CMD_SERVER_PUSH,TargetUin[%u] SID[%u] bActive[%d]");
    if (m_awaited == kServerPush)
      OnServerPush();
    else
      Log(u"Err: Recv CMD_SERVER_PUSH[%d] != GetWaitforCmd()[%d] ", int(subCmd), int(m_awaited));
  }
}

void CRelayRoomConnector::OnServerPush() {
  WORD contentType = 0;
  DWORD roomId = 0;
  if (!m_codec->ReadNotice(contentType, roomId)) {
    LogShort(u"ServerPush 解码失败,TargetUin[%u] SID[%u] bActive[%d]");
    return;
  }
  switch (contentType) {
    case peerway::RoomCmd::kRoomOpen:
      LogShort(u"群开通成功,TargetUin[%u] SID[%u] bActive[%d]");
      Finish(ConnectFinish::kSuccess);
      return;
    case peerway::RoomCmd::kRoomClosed:
      LogShort(u"群开通失败,服务器关闭了群,TargetUin[%u] SID[%u] bActive[%d]");
      OnServerFailed();
      return;
    case peerway::RoomCmd::kServerFault:
      LogShort(u"群开通失败,服务器错误,TargetUin[%u] SID[%u] bActive[%d]");
      OnServerFailed();
      return;
    // Other notices change nothing: the attempt keeps waiting, and a later push can still open or
    // close the room.
    default:
      return;
  }
}

void CRelayRoomConnector::Finish(DWORD code) {
  if (!m_attempt) return;
  // Cleared before anything is reported, so a Finish called from inside the report returns at the
  // check above.
  m_attempt = false;
  if (code != ConnectFinish::kSuccess) {
    ReportFailure(code);
    return;
  }
  peerway::ChannelTransport transport;
  // The transport puts its part into the structure first; codec and services are added afterwards.
  m_transport->HandOver(transport);
  // Ownership of the codec passes to the channel and m_codec is null from here on, which makes
  // OnTransportPacket return early.
  transport.codec = std::move(m_codec);
  transport.services = m_services;
  // The target recorded for a relayed channel is the relay server, not the peer's own address.
  m_targetIP = m_server.ip;
  m_targetPort = m_server.port;
  PathFacts facts;
  facts.protocolType = m_tcp ? ChannelPath::kTcp : ChannelPath::kUdp;
  facts.netType = kRelayNetType;
  facts.connectionKind = ChannelPath::kRelayed;
  facts.withOwnAddress = false;
  FinishWithChannel(m_tcp ? peerway::ChannelKind::kTcpRelay : peerway::ChannelKind::kUdpRelay, facts,
                    std::move(transport));
}

void CRelayRoomConnector::LogShort(const char16_t* format) const {
  Log(format, m_targetUin, m_sessionId, int(m_active));
}
