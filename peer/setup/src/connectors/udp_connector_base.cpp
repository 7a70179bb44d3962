/*
 * Runs a UDP connection attempt from socket creation to the finished channel, leaving the opening
 * moves to derived classes. Received test packets go through OnRecv, which checks them and looks
 * up the expected sub-command in the step table; the matching step sends a reply, moves m_expected
 * on or finishes. SendSubCmd codes the outgoing packets and passes them to the reliable sender,
 * whose time-out ends the attempt. A derived class must call CreateSocket, then StartBase, then
 * OpenSocket, because each relies on what the one before has made.
 */
#include "connectors/udp_connector_base.h"

#include <cstring>

#include "codec/long_cnn_bodies.h"
#include "helpers/server_datagram_codec.h"
#include "helpers/socket_adapters.h"
#include "interfaces/cs_processor.h"
#include "interfaces/peer_channel.h"
#include "kinds/channel_kinds.h"
#include "network/socket_factory.h"
#include "reliable/reliable_udp_sender.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_coder.h"

namespace {

constexpr WORD kTestCommand = 10;
constexpr int kChannelSocketBuffer = 102400;

// Copies the buffer's content. A null buffer and a failed read both give an empty array, so
// callers test the size and need no separate error path.
QByteArray BytesOf(IBuffer* buffer) {
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!buffer || FAILED(buffer->GetData(&data)) || FAILED(buffer->GetSize(&size)) || !data) return {};
  return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

}  // namespace

CConDUdpBase::CConDUdpBase(WORD kind, const char16_t* tag, ServiceSource services, std::span<const Step> steps)
    : CConDCommon(kind, tag, std::move(services)), m_steps(steps) {}

CConDUdpBase::~CConDUdpBase() {
  // The sender works on the raw socket pointer and reports time-outs to this object, so it goes
  // while both still exist. The call-back is then detached because a socket handed to a channel
  // outlives the connector.
  m_sender.reset();
  DropSocketSink();
}

void CConDUdpBase::DropSocketSink() { peerway::ForgetSocketSink(m_socket.get(), m_socketSink); }

BOOL CConDUdpBase::Stop() {
  // Lowering the flag is enough to end the attempt: OnRecv and OnSendTimeout both return at once
  // when it is down.
  m_connecting = false;
  return TRUE;
}

bool CConDUdpBase::CreateSocket(bool direct) {
  if (Network::CreateUDP(direct ? 1 : 0, m_socket.Put()) != 1 || !m_socket) return false;
  m_socketSink = peerway::CUdpSocketAdapter<CConDUdpBase>::Make(this, &CConDUdpBase::OnSocketOpen,
                                                                &CConDUdpBase::OnRecv, &CConDUdpBase::OnClose);
  // Added before the socket is opened, so that the result of the open reaches OnSocketOpen.
  m_socket->AddSink(m_socketSink.get());
  return true;
}

// The socket must exist and the connection parameters must be kept before this runs, since the
// sender takes the socket and the context takes the GUID and session id. Parts that already exist
// are used again. The connecting flag is raised last, so OnRecv can rely on the codec and the body
// coder being there.
bool CConDUdpBase::StartBase() {
  if (!m_sender) {
    m_sender = std::make_unique<CLongCnnReliableUdpSender>(m_socket.get());
    m_sender->SetTimeoutSink(this);
  }
  if (!m_codec) {
    ComPtr<IBaseData> options;
    if (!peerway::MakeOwnIdentityOptions(options.Put(), m_services)) return false;
    auto codec = std::make_unique<peerway::CServerDatagramCodec>();
    if (FAILED(codec->SetOption(options.get()))) return false;
    m_codec = std::move(codec);
  }
  if (!m_contextCoder && FAILED(peerway::CreateLongCnnBodyCoder(peerway::LongCnnBody::ConnectorContext,
                                                                peerway::BodyRole::Sending, m_contextCoder.Put())))
    return false;
  if (!m_context) {
    if (!BaseData::CreateData(m_context.Put())) return false;
    // The kind travels as two bytes, high byte first: kind 128 becomes 00 80. ReadTestPacket
    // compares the same two bytes on the other end.
    const BYTE kind[2] = {BYTE(m_kind >> 8), BYTE(m_kind)};
    CBuffer guid(&m_appGuid, sizeof m_appGuid);
    CBuffer contextData(kind, sizeof kind);
    (void)m_context->SetMem(u"buf16AppGuid", guid.GetBuffer());
    (void)m_context->SetWord(u"wLongCnnVer", peerway::kLongCnnVersion);
    (void)m_context->SetDword(u"dwSessionId", m_sessionId);
    (void)m_context->SetMem(u"bufwContextData", contextData.GetBuffer());
  }
  m_connecting = true;
  return true;
}

bool CConDUdpBase::OpenSocket() {
  if (m_socket->Open(tagUDPOpenParam{})) return true;
  m_socket->Close();
  return false;
}

// One context body serves all test packets of the attempt; between two sends just its wSubCmd
// changes. Before StartBase has built the context and codec the answer is FALSE.
BOOL CConDUdpBase::SendSubCmd(WORD wSubCmd) {
  if (!m_context || !m_codec) return FALSE;
  (void)m_context->SetWord(u"wSubCmd", wSubCmd);
  ComPtr<IBuffer> datagram;
  if (!m_codec->Encode(kTestCommand, m_testSeq++, m_targetUin, m_context.get(), m_contextCoder.get(), datagram.Put()))
    return FALSE;
  // Done after the coding has succeeded, so a packet that cannot be coded leaves the previous
  // one's retries running.
  CancelRetries();
  Log(u"ToUin[%u] SendCmd[%d] IP[%s] Port[%d],Slef IP[%s][%d]", m_targetUin, int(wSubCmd), m_targetIP.utf16(),
      int(m_targetPort), m_selfIP.utf16(), int(m_selfPort));
  SendInfo info;
  // The sub-command doubles as the sender's command, which is the value OnSendTimeout gets back.
  info.wCmd = wSubCmd;
  info.wSeq = m_testSeq;
  info.bNeedReply = true;
  info.cPacketNumPerTime = 5;
  info.cRetryLimit = 6;
  info.cRetryInterval = 1;
  return SendReliableTo(m_targetIP, m_targetPort, info, BytesOf(datagram.get()));
}

BOOL CConDUdpBase::SendReliableTo(const QString& address, WORD port, const SendInfo& info, const QByteArray& packet) {
  if (!m_sender) return FALSE;
  m_sender->SetDestination(address, port);
  return m_sender->SendReliable(info, packet, packet, info.bDelaySend);
}

void CConDUdpBase::CancelRetries() {
  if (m_sender) m_sender->ClearAll();
}

// Decode has to come first, because DecodeBody works on the datagram the codec has just taken in.
// The sender, command, connector kind and session id must all match before subCmd is written, so a
// packet of another attempt between the same two users is refused.
bool CConDUdpBase::ReadTestPacket(int length, const BYTE* data, WORD& subCmd) {
  DWORD fromUin = 0;
  WORD command = 0;
  WORD seq = 0;
  if (!m_codec->Decode(data, DWORD(length), fromUin, command, seq)) {
    Log(u"CConDUdpBase:收到未知C2C数据包, 格式不正确");
    return false;
  }
  if (fromUin != m_targetUin || command != kTestCommand) {
    Log(u"收到了别的IM发过来的CC直连协议 dwFromUin[%u] != m_dwToUin[%u] wCcCmd[%d] !=m_wCcCmd[%d]", fromUin,
        m_targetUin, int(command), int(kTestCommand));
    return false;
  }
  ComPtr<IBaseData> body;
  if (!m_codec->DecodeBody(m_contextCoder.get(), body.Put()) || !body) {
    Log(u"DecodeBody failed");
    return false;
  }
  CBuffer contextData;
  const bool hasContext = BaseData::GetMem(body.get(), u"bufwContextData", contextData);
  const QByteArray kindBytes = hasContext ? BytesOf(contextData.GetBuffer()) : QByteArray();
  // The bytes 00 20 give kind 32. A missing or wrongly sized field gives 0 and is refused by the
  // size test below.
  const WORD kind = kindBytes.size() == 2 ? WORD(BYTE(kindBytes[0]) << 8 | BYTE(kindBytes[1])) : 0;
  if (kindBytes.size() != 2 || kind != m_kind) {
    Log(u"wConnectorID[%d] != m_wConnectorID[%d]\r\n", int(kind), int(m_kind));
    return false;
  }
  DWORD sessionId = 0;
  if (FAILED(body->GetDword(u"dwSessionId", &sessionId)) || sessionId != m_sessionId) {
    Log(u"dwSessionID[%d] != m_dwSessionID[%d]\r\n", int(sessionId), int(m_sessionId));
    return false;
  }
  if (FAILED(body->GetWord(u"wSubCmd", &subCmd))) {
    Log(u"DecodeCmd failed");
    return false;
  }
  return true;
}

void CConDUdpBase::OnRecv(LPCWSTR, LPCWSTR address, UINT port, int length, const BYTE* data, BOOL* handled) {
  if (!m_connecting || !data || length <= 0) return;
  if (data[0] != 0) {
    OnOtherDatagram(address, port, length, data);
    return;
  }
  WORD subCmd = 0;
  if (!ReadTestPacket(length, data, subCmd)) return;
  if (m_logsEveryTestPacket) Log(u"Recv Cmd[%d] from [%s][%d]", int(subCmd), address ? address : u"", int(port));
  // Zero is refused separately because m_expected is also 0 before the exchange begins. A repeated
  // packet fails the second test: once 3 has moved m_expected to 7, another 3 is dropped.
  if (subCmd == UdpSubCmd::kNone || subCmd != m_expected) return;
  for (const Step& step : m_steps) {
    if (step.on != subCmd) continue;
    if (handled) *handled = TRUE;
    // The reply goes to where the packet really came from, which is how a listener learns the
    // peer's address and how a translated address or port replaces the published one.
    m_targetIP = address ? QString::fromUtf16(address) : QString();
    m_targetPort = WORD(port);
    if (step.log) LogSession(step.log, m_targetIP.utf16(), int(m_targetPort));
    // Moved on before the reply and before Finish, since the connector may be gone once Finish
    // returns.
    m_expected = step.next;
    if (step.reply != UdpSubCmd::kNone) (void)SendSubCmd(step.reply);
    if (step.finish) Finish(ConnectFinish::kSuccess);
    return;
  }
}

void CConDUdpBase::OnOtherDatagram(LPCWSTR, UINT, int, const BYTE*) {}

void CConDUdpBase::OnChannelTimeout(CLongCnnReliableSenderBase*, WORD wCmd, BYTE, WORD) { OnSendTimeout(wCmd); }

void CConDUdpBase::OnSendTimeout(WORD) {
  if (!m_connecting) return;
  LogSession(m_kind == ConnectorKind::kLanUdpEC && m_active
                 ? u"建立通道失败,连接超时,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],Cnn to IP[%s:%d]"
                 : u"通道建立失败,连接超时,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],Cnn to IP[%s:%d]",
             m_targetIP.utf16(), int(m_targetPort));
  Finish(ConnectFinish::kConnectFailed);
}

void CConDUdpBase::Finish(DWORD code) {
  // Lowered before any report, so that a call-back arriving during the report finds the attempt
  // over.
  m_connecting = false;
  if (code != ConnectFinish::kSuccess) {
    ReportFailure(code);
    return;
  }
  // Test packets still being retried must not go out on a socket that now belongs to a channel.
  CancelRetries();
  const int size = kChannelSocketBuffer;
  (void)m_socket->SetSockOpt(ZV_SO_SNDBUF, &size, sizeof size);
  (void)m_socket->SetSockOpt(ZV_SO_RCVBUF, &size, sizeof size);
  // Read back for the log because the system may grant other sizes than the ones asked for.
  int sendBuffer = 0;
  int receiveBuffer = 0;
  (void)m_socket->GetSockOpt(ZV_SO_SNDBUF, &sendBuffer);
  (void)m_socket->GetSockOpt(ZV_SO_RCVBUF, &receiveBuffer);
  Log(u"SO_SNDBUF[%d] SO_RCVBUF[%d]", sendBuffer, receiveBuffer);
  Log(u"CallBack0nConnectFinish SNID[%u] ToUin[%u] TargetIP[%s][%d],SelfIP[%s][%d]", m_sessionId, m_targetUin,
      m_targetIP.utf16(), int(m_targetPort), m_selfIP.utf16(), int(m_selfPort));
  // Detached before the hand-over, so that datagrams for the channel no longer come to OnRecv.
  DropSocketSink();
  PathFacts facts;
  facts.protocolType = ChannelPath::kUdp;
  facts.netType = 0;
  FinishWithChannel(peerway::ChannelKind::kUdp, facts, nullptr, m_socket.get());
}
