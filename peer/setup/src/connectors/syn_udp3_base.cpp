/*
 * Carries out the steps that both ends of a kind-64 UDP connection share. Once the socket is open
 * it pings the sync server, learns its own outside address from the answer, waits for the server's
 * push and then sends probes to the peer. m_state admits each event only at its step: SUS_INIT,
 * SUS_PINGING, SUS_WAITPEERPING, SUS_CONTESTING, then SUS_CONNECTED or SUS_CLOSED. Hooks such as
 * OnOutsideAddressKnown and OnProbe hand control to the derived class, and Finish ends the
 * attempt. Ping and probes share one reliable sender, so sending one drops the other.
 */
#include "connectors/syn_udp3_base.h"

#include "codec/long_cnn_bodies.h"
#include "codec/ping_svr_codec.h"
#include "connectors/test3_probe.h"
#include "helpers/socket_adapters.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/peer_channel.h"
#include "kinds/channel_kinds.h"
#include "network/net_helper.h"
#include "network/socket_factory.h"
#include "port/messages.h"
#include "reliable/reliable_udp_sender.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/cs_cmd.h"
#include "shared/field_coder.h"
#include "shared/text_log.h"

namespace {

constexpr BYTE kServerPacketHead = 0x5A;
// Both the ping and the probes wait under this one key of the reliable sender.
constexpr WORD kSendCmd = 1;
constexpr WORD kSendSeq = 1;
constexpr BYTE kPingCopies = 1;
constexpr BYTE kPingRetryLimit = 3;
constexpr BYTE kProbeCopies = 5;
constexpr BYTE kProbeRetryLimit = 6;
constexpr BYTE kRetryIntervalSeconds = 1;

}  // namespace

CConDSynUdp3Base::CConDSynUdp3Base(const char16_t* tag, const char16_t* side, ServiceSource services)
    : CConDCommon(ConnectorKind::kSynUdp3, tag, std::move(services)),
      m_side(side),
      m_socketSink(peerway::CUdpSocketAdapter<CConDSynUdp3Base>::Make(this, &CConDSynUdp3Base::OnSocketOpen,
                                                                      &CConDSynUdp3Base::OnSocketRecv, nullptr)),
      m_pushSink(peerway::CCsReceiverAdapter<CConDSynUdp3Base>::Make(this, &CConDSynUdp3Base::OnPush)) {}

CConDSynUdp3Base::~CConDSynUdp3Base() {
  StopListeningForSync();
  // The adapters were made with a pointer to this object and are detached so that no late event
  // reaches it. The sender goes before the socket, whose raw pointer it was given.
  m_pushSink->Detach();
  m_socketSink->Detach();
  m_sender.reset();
  if (m_socket) m_socket->RemoveSink(m_socketSink.get());
}

// This kind never offers listen info; its outside address is passed on through
// OnOutsideAddressKnown instead.
BOOL CConDSynUdp3Base::GetListenInfo(IBuffer**) { return FALSE; }

BOOL CConDSynUdp3Base::Stop() {
  // SUS_CLOSED makes later datagrams, pushes and timeouts be turned away, and ClearAll ends the
  // retries. Nothing is reported, and a second call does nothing.
  if (m_state != SUS_CLOSED) {
    m_state = SUS_CLOSED;
    if (m_sender) m_sender->ClearAll();
  }
  return TRUE;
}

DWORD CConDSynUdp3Base::FindOwnUin() {
  // Kept for OnProbeData, which accepts only probes addressed to this Uin. A result of 0 means
  // that it could not be found.
  m_ownUin = OwnUin();
  if (m_ownUin == 0) Log(u"GetSignatureKey failed");
  return m_ownUin;
}

bool CConDSynUdp3Base::CreateSocket() {
  // An existing socket is reused, so the sink is added only once.
  if (m_socket) return true;
  if (Network::CreateUDP(0, m_socket.Put()) != 1 || !m_socket) return false;
  m_socket->AddSink(m_socketSink.get());
  return true;
}

bool CConDSynUdp3Base::OpenSocket(const QString& host, WORD port) {
  tagUDPOpenParam param;
  param.host = host;
  param.port = port;
  // OnSocketOpen can run inside Open. While the flag is set, a failed SendPing makes no report and
  // leaves SUS_CLOSED as the sign of failure.
  m_opening = true;
  const bool opened = m_socket->Open(param);
  m_opening = false;
  if (!opened) m_socket->Close();
  return opened;
}

void CConDSynUdp3Base::OnSocketOpen(LPCWSTR error, LPCWSTR address, UINT port) {
  if (error) {
    ReportListenFailure();
    return;
  }
  Log(u"%s方Bind到%s:%d", m_side, address, int(port));
  SendPing();
  // SendPing may just have closed the attempt; only an untouched SUS_INIT moves on, so a failed
  // ping is not revived.
  if (m_state == SUS_INIT) m_state = SUS_PINGING;
}

void CConDSynUdp3Base::SendPing() {
  if (!m_pingCodec) m_pingCodec = std::make_unique<peerway::CPingSvrCodec>();
  CBuffer ping;
  // The codec is initialised again before every ping, and a failure in any of the three steps
  // closes the attempt.
  if (!m_pingCodec->Init(m_services) || !m_pingCodec->BuildPing(ping) ||
      !SendToward(m_syncServer.ip, m_syncServer.port, ping.ToByteArray(), kPingCopies, kPingRetryLimit)) {
    if (m_sender) m_sender->ClearAll();
    m_state = SUS_CLOSED;
    // Inside Connect the failure is Connect's answer: the owner must not lose the connector
    // in the middle of the call.
    if (!m_opening) ReportFailure(ConnectFinish::kChannelFailed);
    return;
  }
  LogSession(u"开始Ping: TargetUin[%u] SID[%u] bActive[%d] CnnId[%d], Ping to IP[%s:%d]", m_syncServer.ip.utf16(),
             int(m_syncServer.port));
  m_pingTick = GetTickCount();
}

void CConDSynUdp3Base::SendProbe(WORD test3Cmd) {
  if (!m_sender) return;
  // The probe names the peer as its receiver; the peer's own check in OnProbeData compares that
  // value with its Uin.
  const QByteArray probe = test3_probe::Build(test3Cmd, m_appGuid, m_sessionId, m_targetUin);
  if (SendToward(m_targetIP, m_targetPort, probe, kProbeCopies, kProbeRetryLimit))
    Log(u"向\t%s:%d\t发送\tTest3%d\t包。", m_targetIP.utf16(), int(m_targetPort), int(test3Cmd));
}

bool CConDSynUdp3Base::SendToward(const QString& address, WORD port, const QByteArray& packet, BYTE copies,
                                  BYTE retryLimit) {
  if (!m_sender) {
    // Made on first use, so CreateSocket must have succeeded before. Running out of retries comes
    // back through OnChannelTimeout.
    m_sender = std::make_unique<CLongCnnReliableUdpSender>(m_socket.get());
    m_sender->SetTimeoutSink(this);
  }
  // The packet still waiting is dropped before the destination changes, so that a ping's retries
  // do not go on to the peer's address.
  m_sender->ClearAll();
  m_sender->SetDestination(address, port);
  SendInfo info;
  info.wCmd = kSendCmd;
  info.wSeq = kSendSeq;
  info.bNeedReply = true;
  info.cPacketNumPerTime = copies;
  info.cRetryLimit = retryLimit;
  info.cRetryInterval = kRetryIntervalSeconds;
  return m_sender->SendReliable(info, packet, packet, false);
}

void CConDSynUdp3Base::OnSocketRecv(LPCWSTR error, LPCWSTR address, UINT port, int length, const BYTE* data, BOOL*) {
  // After success the socket belongs to the channel's traffic, and after closing nothing may
  // restart the attempt, so both states drop what arrives.
  if (error || m_state == SUS_CONNECTED || m_state == SUS_CLOSED) return;
  if (!data || length <= 0) {
    Log(u"OnUDPRecv pcBuf[%d] nBufLen[%d] \r\n", int(data != nullptr), length);
    return;
  }
  // The first byte tells a peer's probe from a server's answer; the length test above guarantees
  // that it exists.
  if (data[0] == test3_probe::kHead)
    OnProbeData(data, length, QString::fromUtf16(address), WORD(port));
  else if (data[0] == kServerPacketHead)
    OnPingAnswer(data, length);
  else
    Log(u"OnUDPRecv unknow Head cProtocolHead[%d] pcBuf[%d] nBufLen[%d] \r\n", int(data[0]), 1, length);
}

void CConDSynUdp3Base::OnPingAnswer(const BYTE* data, int length) {
  WORD subCmd = 0;
  WORD seq = 0;
  ComPtr<IBaseData> answer;
  if (!m_pingCodec || !m_pingCodec->ReadAnswer(data, DWORD(length), subCmd, seq, answer.Put())) {
    Log(u"OnUDPRecv CrackPingSvrToCliData failed\r\n");
    return;
  }
  // A repeated answer finds the state already moved on and is dropped, so the hook and the reports
  // below run once per ping.
  if (m_state != SUS_PINGING) return;
  // An answer without a return code keeps the 0 and counts as accepted.
  DWORD code = 0;
  (void)answer->GetDword(u"dwRetCode", &code);
  if (code != 0) {
    LogPingRefused(code);
    // One refusal is the answer: no more pings, and so no second report.
    m_sender->ClearAll();
    m_state = SUS_CLOSED;
    ReportListenFailure();
    return;
  }
  m_state = SUS_WAITPEERPING;
  // State and registration are set before OnOutsideAddressKnown passes the address on: a push that
  // follows at once is then received, and OnLongCnnNotify accepts it in this state only.
  ListenForSync();
  // The ping is answered. Left waiting, it would run out of retries and OnChannelTimeout would
  // fail a working attempt.
  m_sender->ClearAll();
  DWORD address = 0;
  WORD port = 0;
  (void)answer->GetDword(u"dwIP", &address);
  (void)answer->GetWord(u"wPort", &port);
  m_selfIP = UtilNetWorkHelper::IPToString(address);
  m_selfPort = port;
  Log(u"收到 Reping,Ping OutIP[%s:%d]成功", m_selfIP.utf16(), int(m_selfPort));
  // Comes last because the hook relies on the address, the state and the registration set above.
  OnOutsideAddressKnown();
}

void CConDSynUdp3Base::OnProbeData(const BYTE* data, int length, const QString& ip, WORD port) {
  // A probe must match the application GUID, the session and the own Uin before its sender's
  // address is even looked at.
  const test3_probe::Read probe = test3_probe::Parse(data, length, m_appGuid, m_sessionId, m_ownUin);
  switch (probe.fault) {
    case test3_probe::Fault::kNone:
      break;
    case test3_probe::Fault::kShort:
      Log(u"解析Test3数据出错：nBufLen[%d] < nLen[%d] \r\n", length, test3_probe::kSize);
      break;
    case test3_probe::Fault::kHead:
      Log(u"解析Test3数据出错： ETX != [%d]\r\n", int(data[0]));
      break;
    case test3_probe::Fault::kGuid:
      Log(u"解析Test3数据出错： %s", u"Guid Err");
      break;
    case test3_probe::Fault::kSession:
      Log(u"解析Test3数据出错： dwSID[%u] != dwSessionID[%u] \r\n", probe.sessionId, m_sessionId);
      break;
    case test3_probe::Fault::kUin:
      Log(u"解析Test3数据出错： dwUin[%u] != m_dwMyUin[%u] \r\n", probe.receiverUin, m_ownUin);
      break;
  }
  if (probe.fault != test3_probe::Fault::kNone) {
    LogBadProbe();
    return;
  }
  // Only the outside address the peer published may answer: anyone who learned the session
  // could otherwise take the path over.
  if (m_targetIP.isEmpty() || ip != m_targetIP || port != m_targetPort) {
    Log(u"Test3 from [%s:%d], not from the peer's address [%s:%d]: dropped", ip.utf16(), int(port), m_targetIP.utf16(),
        int(m_targetPort));
    return;
  }
  Log(u"接收到STUN对端数据 Test3Cmd[%d]", int(probe.test3Cmd));
  OnProbe(probe.test3Cmd, ip, port);
}

HRESULT CConDSynUdp3Base::OnPush(DWORD pushCmd, IBaseData* header, IBuffer* body) {
  return OnLongCnnNotify(WORD(pushCmd), header, body);
}

HRESULT CConDSynUdp3Base::OnLongCnnNotify(WORD wCmd, IBaseData*, IBuffer* pBody) {
  // Only the first matching push starts the probes: it moves the state to SUS_CONTESTING, and a
  // repeated one is refused here.
  if (m_state != SUS_WAITPEERPING) {
    TextLog::Assert(QStringLiteral("不在状态上啊！"));
    return E_UNEXPECTED;
  }
  if (wCmd != WORD(peerway::LongCnnCmd::kSyncPush)) {
    TextLog::Assert(QStringLiteral("怎么进来的？！"));
    return E_UNEXPECTED;
  }
  Log(u"收到长连接0xff15");
  ComPtr<IProtocolParseBase> coder;
  ComPtr<IBaseData> push;
  if (!pBody ||
      FAILED(peerway::CreateLongCnnBodyCoder(peerway::LongCnnBody::SyncRequest, peerway::BodyRole::Receiving,
                                             coder.Put())) ||
      FAILED(coder->Decode(pBody, push.Put(), nullptr)) || !push)
    return E_UNEXPECTED;
  DWORD syncId = 0;
  (void)push->GetDword(u"dwSyncId", &syncId);
  // A push with another sync id leaves the state alone, so the right one can still arrive.
  if (syncId != m_syncId) {
    Log(u"error:dwSynID[%u] != m_dwSyncID[%u]", syncId, m_syncId);
    return E_FAIL;
  }
  Log(u"Send Test31 to Peer");
  SendProbe(test3_probe::kTest31);
  m_state = SUS_CONTESTING;
  return S_OK;
}

void CConDSynUdp3Base::OnChannelTimeout(CLongCnnReliableSenderBase*, WORD wCmd, BYTE cSubType, WORD) {
  // Ping and probes both end up here when their retries run out. The test keeps a late timeout
  // from adding a second report.
  if (m_state == SUS_CONNECTED || m_state == SUS_CLOSED) return;
  LogSession(u"连接失败,连接超时,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],wCmd=[%d] cSubType[%d]", int(wCmd),
             int(cSubType));
  Finish(ConnectFinish::kConnectFailed);
}

// Reports through the bind call-back, with error 1 and an empty holder, and not through
// OnConnectFinish.
void CConDSynUdp3Base::ReportListenFailure() {
  IBuffer* none = nullptr;
  if (m_sink) m_sink->OnConnectorBindInfo(this, 1, &none);
}

void CConDSynUdp3Base::Finish(DWORD code) {
  if (m_sender) m_sender->ClearAll();
  if (code != ConnectFinish::kSuccess) {
    m_state = SUS_CLOSED;
    ReportFailure(code);
    return;
  }
  m_state = SUS_CONNECTED;
  StopListeningForSync();
  // The own sink is removed before the channel is started on this socket, so that later datagrams
  // are the channel's alone. As the owner may delete this object inside the report, nothing may
  // follow FinishWithChannel.
  m_socket->RemoveSink(m_socketSink.get());
  PathFacts facts;
  facts.protocolType = ChannelPath::kUdp;
  facts.netType = 1;
  FinishWithChannel(peerway::ChannelKind::kUdp, facts, nullptr, m_socket.get());
}

// Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x00000100
// gives 0x200, or 512 ms.
DWORD CConDSynUdp3Base::ElapsedSincePing() const { return GetTickCount() - m_pingTick; }

void CConDSynUdp3Base::ListenForSync() {
  if (m_listeningForSync) return;
  ComPtr<IBaseData> filter;
  ComPtr<IBaseArray> commands;
  ComPtr<IBaseData> command;
  // Builds the filter as an "info" array holding one entry whose "cmd" is the push to receive. If
  // any part fails the flag stays false, and a later call can try again.
  if (!BaseData::CreateData(filter.Put()) || FAILED(filter->CreateArray(u"info", commands.Put())) || !commands ||
      FAILED(commands->CreateData(command.Put())) || !command)
    return;
  (void)command->SetStr(u"cmd", u"0xff15");
  m_listeningForSync = CsCmd::RegisterExtension(uuidof<ICSReceiverSink>(), filter.get(), m_pushSink.get());
  Log(u"开始监听STUN Notify");
}

void CConDSynUdp3Base::StopListeningForSync() {
  // Finish and the destructor both come through here; the flag makes the second call do nothing.
  if (!m_listeningForSync) return;
  m_listeningForSync = false;
  (void)CsCmd::UnregisterExtension(uuidof<ICSReceiverSink>(), m_pushSink.get());
  Log(u"停止监听STUN Notify");
}
