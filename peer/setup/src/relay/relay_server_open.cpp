/*
 * Enters the relay room that the caller names in the parameters. Connect reads the room's server,
 * number and key, prepares the codec and starts the transport; once the server is reached,
 * OnServerReached sends the open request and OnRoomAnswer judges the reply. An accepted request
 * only moves the wait on to the server's push, while a refusal or a failed server finishes the
 * attempt.
 */
#include "relay/relay_server_open.h"

#include "codec/relay_room_codec.h"
#include "network/net_helper.h"
#include "shared/base_data.h"

namespace {

// OnRoomAnswer passes one fixed argument list, so each text must keep the same five placeholders
// in the same order. Code 4 has no text of its own and takes the default.
const char16_t* OpenRefusalText(DWORD code) {
  switch (code) {
    case 1:
      return u"OpenRoom失败,发送错误wReturnCode[%d],TargetUin[%u] SID[%u] bActive[%d] CnnId[%d]";
    case 2:
      return u"OpenRoom失败,系统故障,wReturnCode[%d],TargetUin[%u] SID[%u] bActive[%d] CnnId[%d]";
    case 3:
      return u"OpenRoom失败,无效的群号,wReturnCode[%d],TargetUin[%u] SID[%u] bActive[%d] CnnId[%d]";
    case 5:
      return u"OpenRoom失败,对方已经退出,wReturnCode[%d],TargetUin[%u] SID[%u] bActive[%d] CnnId[%d]";
    default:
      return u"OpenRoom失败,未知错误类型,wReturnCode[%d],TargetUin[%u] SID[%u] bActive[%d] CnnId[%d]";
  }
}

}  // namespace

CRelayServerOpenTcp::CRelayServerOpenTcp(ServiceSource services)
    : CRelayServerOpen(ConnectorKind::kRelayOpenTcp, u"CRelayServerOpenTcp", std::move(services), true) {}

CRelayServerOpenUdp::CRelayServerOpenUdp(ServiceSource services)
    : CRelayServerOpen(ConnectorKind::kRelayOpenUdp, u"CRelayServerOpenUdp", std::move(services), false) {}

BOOL CRelayServerOpen::Connect(ConnectorParams params, IBuffer**, IBaseData* pSpecificParam) {
  // A second call during an attempt is turned away before KeepParams, so the running attempt keeps
  // its own parameters.
  if (!params.sink || !pSpecificParam || m_attempt) return FALSE;
  KeepParams(params);
  DWORD address = 0;
  WORD port = 0;
  DWORD roomId = 0;
  WORD applyType = 0;
  WORD targetVersion = 0;
  CBuffer roomKey;
  if (FAILED(pSpecificParam->GetDword(u"dwOpenRelayServerIP", &address)) ||
      FAILED(pSpecificParam->GetWord(u"wOpenRelayServerPort", &port)) ||
      FAILED(pSpecificParam->GetDword(u"dwOpenRoomNo", &roomId)) ||
      !BaseData::GetMem(pSpecificParam, u"bufOpenRoomKey", roomKey) ||
      FAILED(pSpecificParam->GetWord(u"wApplyType", &applyType)) ||
      FAILED(pSpecificParam->GetWord(u"wTargetVer", &targetVersion)))
    return FALSE;
  m_server = {UtilNetWorkHelper::IPToString(address), port};
  Log(u"开始向服务器Open群,TargetUin[%u] SID[%u] bActive[%d],to SvrIP[%s:%d]", m_targetUin, m_sessionId, int(m_active),
      m_server.ip.utf16(), int(m_server.port));
  if (!PrepareCodec(params.dwTargetInetIP, applyType, targetVersion, roomId)) return FALSE;
  // Taken back when the transport cannot start; otherwise the check at the top would refuse the
  // next Connect.
  m_attempt = true;
  if (StartTransport()) return TRUE;
  m_attempt = false;
  return FALSE;
}

void CRelayServerOpen::OnServerFailed() { Finish(ConnectFinish::kConnectFailed); }

void CRelayServerOpen::OnServerReached() {
  if (m_tcp)
    LogSession(u"连接成功,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d]]");
  else
    LogSession(u"Bind成功,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],Send OpenRoom To IP[%s:%d]", m_server.ip.utf16(),
               int(m_server.port));
  SendRequest(peerway::RoomCmd::kOpenRoom);
}

void CRelayServerOpen::OnRoomAnswer() {
  DWORD code = 0;
  // An unreadable answer is only logged: the attempt is neither finished nor moved on.
  if (!m_codec->ReadOpenAnswer(code)) {
    Log(u"%s", u"ProcessReOpenRoom DecodeReOpenRoom failed");
    return;
  }
  if (code == 0) {
    LogSession(u"OpenRoom成功,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d]");
    m_awaited = peerway::RoomCmd::kServerPush;
    return;
  }
  Log(OpenRefusalText(code), int(code), m_targetUin, m_sessionId, int(m_active), int(m_kind));
  Finish(ConnectFinish::kConnectFailed);
}
