/*
 * Applies for a relay room and invites the peer into it. Connect fills the candidate list and
 * StartNextServer works through it from the front, until a server is reached and gets the
 * ApplyRoom request. A granted room number goes into the codec's room data, from which NotifyPeer
 * takes it for the message to the peer; the attempt then waits for the server's push. A failing or
 * refusing server leads to the next candidate, while a message that cannot be delivered ends the
 * attempt. After Finish the object may be gone, so its callers here touch no member afterwards.
 */
#include "relay/relay_server_apply.h"

#include "codec/long_cnn_bodies.h"
#include "codec/relay_room_codec.h"
#include "helpers/bound_method.h"
#include "interfaces/cs_processor.h"
#include "interfaces/im_center.h"
#include "network/net_helper.h"
#include "relay/relay_candidates.h"
#include "shared/base_data.h"
#include "shared/field_coder.h"

namespace {

constexpr BYTE kUdpRoomType = 1;
constexpr BYTE kTcpRoomType = 2;

}  // namespace

CRelayServerApplyTcp::CRelayServerApplyTcp(ServiceSource services, std::function<int()> draw)
    : CRelayServerApply(ConnectorKind::kRelayApplyTcp, u"CRelayServerApplyTcp", std::move(services), true,
                        std::move(draw)) {}

CRelayServerApplyUdp::CRelayServerApplyUdp(ServiceSource services, std::function<int()> draw)
    : CRelayServerApply(ConnectorKind::kRelayApplyUdp, u"CRelayServerApplyUdp", std::move(services), false,
                        std::move(draw)) {}

CRelayServerApply::CRelayServerApply(WORD kind, const char16_t* tag, ServiceSource services, bool tcp,
                                     std::function<int()> draw)
    : CRelayRoomConnector(kind, tag, std::move(services), tcp), m_draw(std::move(draw)) {}

CRelayServerApply::~CRelayServerApply() {
  // A sink exists only if NotifyPeer got as far as making one. It was made with a plain pointer to
  // this object, so it is detached before the sender is asked to cancel the command that uses it.
  if (!m_noticeSink) return;
  m_noticeSink->Detach();
  if (const auto sender = FindService<ICSSender>(m_services)) (void)sender->CancelBySink(m_noticeSink.get());
}

BYTE CRelayServerApply::SelfNetType() const {
  BYTE netType = 0;
  const auto center = FindService<IIMCenter>(m_services);
  // With 0 as the fallback, only list entries of network type 0 pass the filter in
  // RelayCandidates.
  if (!center || FAILED(center->GetNetType(&netType))) return 0;
  return netType;
}

BOOL CRelayServerApply::Connect(ConnectorParams params, IBuffer**, IBaseData* pSpecificParam) {
  // A running attempt refuses a second Connect, which would otherwise replace its parameters and
  // candidates.
  if (!params.sink || !pSpecificParam || m_attempt) return FALSE;
  // Has to come before PrepareCodec, which copies m_targetUin into the room data.
  KeepParams(params);
  WORD applyType = 0;
  WORD targetVersion = 0;
  if (FAILED(pSpecificParam->GetWord(u"wApplyType", &applyType)) ||
      FAILED(pSpecificParam->GetWord(u"wTargetVer", &targetVersion)))
    return FALSE;
  QString namedHost;
  WORD namedPort = 0;
  if (BaseData::GetStr(pSpecificParam, u"strApplyRelayServerIP", namedHost) &&
      SUCCEEDED(pSpecificParam->GetWord(u"wApplyRelayServerPort", &namedPort))) {
    // A named server is the only candidate, with no fallback behind it. Both host and port must be
    // present, otherwise the usual candidates are used.
    m_candidates = {{namedHost, namedPort}};
    Log(u"指定了中转服务器 IP[%s:%d]", namedHost.utf16(), int(namedPort));
  } else {
    m_candidates = peerway::RelayCandidates(m_tcp, SelfNetType(), m_services, m_draw);
  }
  // Reading front() is valid because both branches leave at least one candidate.
  Log(m_tcp ? u"SVRTCP 开始向服务器Apply群,TargetUin[%u] SID[%u] bActive[%d],to SvrIP[%s:%d]"
            : u"SVRUDP 开始向服务器Apply群,TargetUin[%u] SID[%u] bActive[%d],to SvrIP[%s:%d]",
      m_targetUin, m_sessionId, int(m_active), m_candidates.front().ip.utf16(), int(m_candidates.front().port));
  // The room number is 0 until OnRoomAnswer stores the granted one.
  if (!PrepareCodec(params.dwTargetInetIP, applyType, targetVersion, 0)) return FALSE;
  // A start that fails at once is answered here rather than reported.
  return StartNextServer() ? TRUE : FALSE;
}

bool CRelayServerApply::StartNextServer() {
  while (!m_candidates.empty()) {
    m_server = m_candidates.front();
    // Removed before it is tried, so no entry is tried twice. If the first two of three fail to
    // start, the third becomes m_server and the list is empty; its later failure then ends the
    // attempt.
    m_candidates.erase(m_candidates.begin());
    // Set before the transport starts, because events arriving while the flag is false are
    // ignored.
    m_attempt = true;
    if (StartTransport()) return true;
  }
  m_attempt = false;
  return false;
}

void CRelayServerApply::TryNextServer() {
  if (StartNextServer()) return;
  m_attempt = true;  // Finish reports only an attempt still running
  Finish(ConnectFinish::kConnectFailed);
}

void CRelayServerApply::OnServerFailed() { TryNextServer(); }

void CRelayServerApply::OnServerReached() {
  LogSession(m_tcp ? u"连接成功,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],Send ApplyRoom To IP[%s:%d]"
                   : u"Bind成功,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],Send ApplyRoom To IP[%s:%d]",
             m_server.ip.utf16(), int(m_server.port));
  SendRequest(peerway::RoomCmd::kApplyRoom);
}

void CRelayServerApply::OnRoomAnswer() {
  DWORD code = 0;
  DWORD roomId = 0;
  if (!m_codec->ReadApplyAnswer(code, roomId)) {
    Log(u"%s", u"ProcessReApplyRoom DecodeReApplyRoom failed");
    return;
  }
  if (code != 0) {
    Log(u"Fail掉了！");
    // A refusal is this server's last word: the next one may grant a room.
    TryNextServer();
    return;
  }
  // Stored before NotifyPeer runs, which reads the number from the same room data.
  m_codec->RoomData().roomId = roomId;
  // The room's address is not in the answer: the line shows it empty.
  Log(u"Apply Room Sucess,dwRoomIP[%s] wRoomPort[%d] dwRoomNo[%u],TargetUin[%u] SID[%u] bActive[%d] CnnId[%d]",
      u"0.0.0.0", 0, roomId, m_targetUin, m_sessionId, int(m_active), int(m_kind));
  // From now on OnTransportPacket accepts the server's push. The grant alone is no success: only
  // the notice that the room is open finishes the connection.
  m_awaited = peerway::RoomCmd::kServerPush;
  NotifyPeer();
}

void CRelayServerApply::NotifyPeer() {
  peerway::CRelayRoomCodec::Room& room = m_codec->RoomData();
  // A server named by host is told to the peer by the address the connection reached.
  DWORD serverIp = UtilNetWorkHelper::StringToIP(m_server.ip);
  // 0 and 0xFFFFFFFF both stand for text that is no dotted address, as with a host name.
  if (serverIp == 0 || serverIp == DWORD(-1)) serverIp = UtilNetWorkHelper::StringToIP(ServerAddressText());
  ComPtr<IBaseData> notice;
  ComPtr<IProtocolParseBase> coder;
  const auto sender = FindService<ICSSender>(m_services);
  bool sent = false;
  if (sender && BaseData::CreateData(notice.Put()) &&
      SUCCEEDED(peerway::CreateLongCnnBodyCoder(peerway::LongCnnBody::UseRelayServer, peerway::BodyRole::Sending,
                                                coder.Put()))) {
    notice->SetDword(u"dwToUin", m_targetUin);
    notice->SetDword(u"dwSessionId", m_sessionId);
    notice->SetByte(u"bActive", BYTE(m_active));
    notice->SetWord(u"wCsCmdNo:", peerway::LongCnnCmd::kCommand);
    notice->SetWord(u"wSubCmdNo:", peerway::LongCnnCmd::kUseRelayServer);
    CBuffer guid(&m_appGuid, sizeof m_appGuid);
    notice->SetMem(u"buf16AppGuid", guid.GetBuffer());
    // The room type is numbered differently from the server list: here TCP is 2 and UDP is 1,
    // there TCP is 1 and UDP is 2.
    notice->SetByte(u"cRelayServerType", m_tcp ? kTcpRoomType : kUdpRoomType);
    notice->SetDword(u"dwRelayServerIP", serverIp);
    notice->SetWord(u"wRelayServerPort", m_server.port);
    notice->SetDword(u"dwRelayServerRoomNumber", room.roomId);
    notice->SetMem(u"buf16byteRoomKey", room.roomKey.GetBuffer());
    notice->SetByte(u"cOrdered", 1);
    // One sink serves all notices of this connector, and the destructor cancels by it. Only a
    // timeout handler is given: success is learned from the relay server, not from a reply to this
    // command.
    if (!m_noticeSink)
      m_noticeSink =
          peerway::CCsReplyAdapter<CRelayServerApply>::Make(this, nullptr, &CRelayServerApply::OnNoticeTimeOut);
    // Anything but S_OK counts as not sent, other success codes included.
    sent = sender->SendCommand(notice.get(), coder.get(), m_noticeSink.get(), 1) == S_OK;
  }
  if (sent) {
    Log(u"%s", u"Send CMD_USE_RELAY_SERVER to Notify TargetUin Open Room");
    return;
  }
  Log(u"%s", u"NotifyTargetOpenRoom failed");
  // The peer will never come to a room it was not told of.
  Finish(ConnectFinish::kConnectFailed);
}

HRESULT CRelayServerApply::OnNoticeTimeOut(IBaseData*) {
  Log(u"OnCCExTimeOut,发送CC消息超时失败,dwTargetUin[%u] SID[%d] bActive[%d]", m_targetUin, int(m_sessionId),
      int(m_active));
  // Ends the attempt even if candidates are left. When the room has already opened, m_attempt is
  // false and a late timeout changes nothing.
  Finish(ConnectFinish::kConnectFailed);
  return S_OK;
}
