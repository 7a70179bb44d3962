/*
 * Sets up the UDP attempts that need no address discovery, by giving the base class a step table
 * and an opening move. A connecting class finds the peer's address, opens a socket and sends
 * first; the LAN listener opens first, publishes its address and waits. On the LAN the whole
 * exchange is 8 from the connecting end, 6 from the listener and 7 back, after which both ends
 * finish. The two tables of a kind must mirror each other, or one end waits for a sub-command that
 * is not sent.
 */
#include "connectors/udp_connectors.h"

#include "helpers/published_address.h"
#include "network/socket_base.h"

namespace {

using Step = CConDUdpBase::Step;
using namespace UdpSubCmd;

constexpr char16_t kConnectedAfterAck[] =
    u"通道建立成功,收到SUBCMD_ACK_MAKE_CHANNEL,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],Send "
    u"SUBCMD_ANSWER_ACK_MAKE_CHANNEL to IP[%s:%d]";
constexpr char16_t kListenerDone[] =
    u"通道建立成功,收到SUBCMD_ANSWER_ACK_MAKE_CHANNEL,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],From IP[%s:%d]";

// Kinds 128 and 32, connecting: 6 answered with 7, done.
constexpr Step kAckAnswerSteps[] = {{kAckMakeChannel, kAnswerAckMakeChannel, kNone, true, kConnectedAfterAck}};
// Kind 128, listening: 8 answered with 6, then 7 closes.
constexpr Step kLanListenSteps[] = {
    {kTestInLan, kAckMakeChannel, kAnswerAckMakeChannel, false, nullptr},
    {kAnswerAckMakeChannel, kNone, kNone, true, kListenerDone},
};
// Kind 16, connecting: 5 answered with 6, then 7 closes.
constexpr Step kWanRcSteps[] = {
    {kAnswerTestChannel1, kAckMakeChannel, kAnswerAckMakeChannel, false, nullptr},
    {kAnswerAckMakeChannel, kNone, kNone, true, nullptr},
};

}  // namespace

CConDUdpConnectBase::CConDUdpConnectBase(WORD kind, const char16_t* tag, ServiceSource services,
                                         std::span<const Step> steps, const Opening& opening)
    : CConDUdpBase(kind, tag, std::move(services), steps), m_opening(opening) {}

// Looks for the peer's address before making any socket. When the owner had to be asked for it,
// the call succeeds with no socket made and the connecting flag untouched.
BOOL CConDUdpConnectBase::Connect(ConnectorParams params, IBuffer** ppListenInfo, IBaseData* pSpecificParam) {
  if (!params.sink) return FALSE;
  KeepParams(params);
  switch (FindPeerAddress(ppListenInfo, pSpecificParam)) {
    case PeerAddress::kFound:
      break;
    case PeerAddress::kAskedOwner:
      return TRUE;
    case PeerAddress::kUndecodable:
      if (IsLan()) Log(u"解码对方Listen信息失败！");
      return FALSE;
  }
  // A socket left from an earlier call is used again, so its call-back is not registered twice.
  if (!m_socket && !CreateSocket(IsLan())) return FALSE;
  if (!StartBase()) return FALSE;
  if (!OpenSocket()) {
    // StartBase has raised the flag, so it is lowered again to keep later call-backs from acting
    // on a failed attempt.
    m_connecting = false;
    return FALSE;
  }
  // The LAN kind sends without waiting for the bind result; the WAN kinds send from OnSocketOpen.
  if (IsLan()) {
    SendFirst();
    LogSession(
        u"开始连接,得到对方的IP信息,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],Send SUBCMD_TEST_IN_LAN to "
        u"IP[%s:%d]",
        m_targetIP.utf16(), int(m_targetPort));
  } else {
    LogSession(u"开始连接,得到对方的IP信息,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],To IP[%s:%d]",
               m_targetIP.utf16(), int(m_targetPort));
  }
  return TRUE;
}

void CConDUdpConnectBase::OnSocketOpen(LPCWSTR error, LPCWSTR address, UINT port) {
  // A failed bind ends by the owner's time-out.
  if (error || !m_connecting) return;
  m_selfIP = address ? QString::fromUtf16(address) : QString();
  m_selfPort = WORD(port);
  // The LAN kind's first packet goes out from Connect, so sending here as well would repeat it.
  if (IsLan()) return;
  LogSession(m_opening.firstLog, m_targetIP.utf16(), int(m_targetPort));
  SendFirst();
}

// Starts the exchange and arms the step table: m_expected must equal the `on` of the table's first
// step, or OnRecv drops the peer's answer.
void CConDUdpConnectBase::SendFirst() {
  (void)SendSubCmd(m_opening.firstSubCmd);
  m_expected = m_opening.expected;
}

// Sends 8, expects 6, answers it with 7 and finishes.
CConDLanUdpEC::CConDLanUdpEC(ServiceSource services)
    : CConDUdpConnectBase(ConnectorKind::kLanUdpEC, u"CConDLanUdpEC", std::move(services), kAckAnswerSteps,
                          {kTestInLan, kAckMakeChannel, nullptr}) {}

// Sends 3 once the socket is bound, expects 6, answers it with 7 and finishes.
CConDWanUdpEC::CConDWanUdpEC(ServiceSource services)
    : CConDUdpConnectBase(ConnectorKind::kWanUdpEC, u"CConDWanUdpEC", std::move(services), kAckAnswerSteps,
                          {kReTestChannel2, kAckMakeChannel,
                           u"开始连接,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],Send SUBCMD_RE_TEST_CHANNEL2 To "
                           u"IP[%s:%d]"}) {}

// Has one round more than the other connecting kinds: sends 4, expects 5, answers with 6 and
// finishes on 7.
CConDWanUdpRC::CConDWanUdpRC(ServiceSource services)
    : CConDUdpConnectBase(ConnectorKind::kWanUdpEL, u"CConDWanUdpRC", std::move(services), kWanRcSteps,
                          {kTestChannel1, kAnswerTestChannel1,
                           u"开始连接,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],Send SUBCMD_TEST_CHANNEL1 To "
                           u"IP[%s:%d]"}) {
  m_logsEveryTestPacket = true;
}

CConDLanUdpRL::CConDLanUdpRL(ServiceSource services)
    : CConDUdpBase(ConnectorKind::kLanUdpEC, u"CConDLanUdpRL", std::move(services), kLanListenSteps) {}

// Refuses a second call as soon as a socket exists, even after a failed open. KeepParams must come
// before StartBase, which copies the session id and GUID into the context.
BOOL CConDLanUdpRL::Connect(ConnectorParams params, IBuffer**, IBaseData*) {
  if (m_socket) {
    Log(u"Connect is called before,m_pUdpSocket=[%u]", unsigned(reinterpret_cast<quintptr>(m_socket.get())));
    return FALSE;
  }
  if (!params.sink || !CreateSocket(true)) return FALSE;
  KeepParams(params);
  if (!StartBase()) return FALSE;
  LogSession(u"开始连接,先Listen,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d]");
  if (!OpenSocket()) {
    m_connecting = false;
    return FALSE;
  }
  // Until this is set m_expected is 0, and OnRecv drops every test packet.
  m_expected = kTestInLan;
  return TRUE;
}

// Takes just the port from the bind result; the address to publish comes from
// PublishedLocalAddress. A failed bind lowers the flag and sends the owner no report.
void CConDLanUdpRL::OnSocketOpen(LPCWSTR error, LPCWSTR, UINT port) {
  if (!m_connecting) return;
  if (error) {
    Log(u"OnUDPBind FAILED,SNID[%u]", m_sessionId);
    m_connecting = false;
    return;
  }
  m_selfPort = WORD(port);
  DWORD ownAddress = 0;
  m_selfIP = peerway::PublishedLocalAddress(ownAddress);
  SetListenInfo(ownAddress, m_selfPort);
  LogSession(u"Listen成功,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],IP[%s:%d]", m_selfIP.utf16(), int(m_selfPort));
}
