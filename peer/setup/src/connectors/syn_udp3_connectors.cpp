/*
 * Runs both ends of a UDP connection set up through a common sync server. The active end opens
 * toward the server, draws a sync id once its outside address is known and publishes both in 16
 * bytes. The passive end reads these, opens its own socket and publishes six bytes, which the
 * active end's second Connect takes before it sends the sync request. After that OnProbe decides:
 * the passive end finishes on Test31 and answers Test32, the active end finishes on Test32.
 * m_state, kept in the shared base, tells which calls and late replies still count.
 */
#include "connectors/syn_udp3_connectors.h"

#include <cstring>

#include <QRandomGenerator>

#include "codec/long_cnn_bodies.h"
#include "connectors/test3_probe.h"
#include "helpers/bound_method.h"
#include "interfaces/cs_processor.h"
#include "network/net_helper.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/cs_cmd.h"
#include "shared/field_coder.h"
#include "shared/text_log.h"

namespace {

// The active end's listen info: dwSyncId (big-endian), the sync server's address (as
// stored) and port (big-endian), then its own outside address and port the same way.
constexpr DWORD kSyncInfoSize = 16;
// The passive end's: its outside address and port.
constexpr DWORD kAddressInfoSize = 6;

// The ip is copied byte for byte, while the port is an ordinary number that is split high byte
// first in a listen info.
struct Address {
  DWORD ip = 0;  // as stored
  WORD port = 0;
};

// Fills six bytes, which the caller must have allocated. Port 8000 (0x1F40) becomes 1F at offset 4
// and 40 at offset 5.
void PutAddress(BYTE* at, const Address& address) {
  std::memcpy(at, &address.ip, sizeof address.ip);
  at[4] = BYTE(address.port >> 8);
  at[5] = BYTE(address.port);
}

// Does no length check: callers compare the size with kAddressInfoSize or kSyncInfoSize first.
Address ReadAddress(const BYTE* at) {
  Address address;
  std::memcpy(&address.ip, at, sizeof address.ip);
  address.port = WORD(at[4] << 8 | at[5]);
  return address;
}

// The bytes of a listen info; false for no buffer or an empty one.
bool BytesOf(IBuffer* buffer, const BYTE*& bytes, DWORD& size) {
  BYTE* data = nullptr;
  size = 0;
  // An empty buffer counts as no buffer, which lets both ends fall back to pSpecificParam. `bytes`
  // is written only on success.
  if (!buffer || FAILED(buffer->GetSize(&size)) || size == 0 || FAILED(buffer->GetData(&data)) || !data) return false;
  bytes = data;
  return true;
}

// A null holder, a null buffer and an empty one all come out as 0, so the passive end can log and
// test one number.
DWORD ListenInfoSize(IBuffer** ppListenInfo) {
  DWORD size = 0;
  if (ppListenInfo && *ppListenInfo) (void)(*ppListenInfo)->GetSize(&size);
  return size;
}

}  // namespace

// ---- the active end ----

CConDSynUdp3R::CConDSynUdp3R(ServiceSource services)
    : CConDSynUdp3Base(u"STUNR", u"R", std::move(services)),
      m_replySink(peerway::CCsReplyAdapter<CConDSynUdp3R>::Make(this, &CConDSynUdp3R::OnSyncReply,
                                                                &CConDSynUdp3R::OnSyncTimeOut)) {}

// The reply sink was made with this object's pointer, so it is detached first and its outstanding
// requests are cancelled after that.
CConDSynUdp3R::~CConDSynUdp3R() {
  m_replySink->Detach();
  if (const auto sender = FindService<ICSSender>(m_services)) (void)sender->CancelBySink(m_replySink.get());
}

// The state picks the step, not the arguments. A call while the ping is still running, or after
// the probes have started, gets FALSE and changes nothing.
BOOL CConDSynUdp3R::Connect(ConnectorParams params, IBuffer** ppListenInfo, IBaseData* pSpecificParam) {
  if (m_state == SUS_INIT) return Start(params);
  if (m_state == SUS_WAITPEERPING) return RequestSync(ppListenInfo, pSpecificParam);
  return FALSE;
}

BOOL CConDSynUdp3R::Start(const ConnectorParams& params) {
  if (!params.sink) return FALSE;
  if (!params.bActive) {
    Log(u"Echo Can't Call CConDSynUdp3R");
    return FALSE;
  }
  // The parameters are kept only after these checks, so a call refused here leaves none behind.
  if (FindOwnUin() == 0 || !CreateSocket()) return FALSE;
  KeepParams(params);
  if (!peerway::FindSyncServer(m_syncServer, m_services) || !OpenSocket(m_syncServer.ip, m_syncServer.port))
    return FALSE;
  // OpenSocket may already have moved the state on from inside, so only an untouched SUS_INIT is
  // raised to SUS_PINGING. A failure met inside leaves SUS_CLOSED and must come out as FALSE.
  if (m_state == SUS_INIT) m_state = SUS_PINGING;
  return m_state != SUS_CLOSED;
}

BOOL CConDSynUdp3R::RequestSync(IBuffer** ppListenInfo, IBaseData* pSpecificParam) {
  const BYTE* bytes = nullptr;
  DWORD size = 0;
  DWORD ip = 0;
  WORD port = 0;
  // A non-empty buffer takes precedence: when it is shorter than six bytes the call fails, without
  // trying pSpecificParam. Bytes after the sixth are ignored.
  if (BytesOf(ppListenInfo ? *ppListenInfo : nullptr, bytes, size)) {
    if (size < kAddressInfoSize) return FALSE;
    const Address peer = ReadAddress(bytes);
    m_targetIP = UtilNetWorkHelper::IPToString(peer.ip);
    m_targetPort = peer.port;
    Log(u"从 bufListenInfo 得到对方IP[%s:%d]，开始请求同步！", m_targetIP.utf16(), int(m_targetPort));
  } else if (pSpecificParam && SUCCEEDED(pSpecificParam->GetDword(u"dwOutIP", &ip)) &&
             SUCCEEDED(pSpecificParam->GetWord(u"wOutPort", &port))) {
    m_targetIP = UtilNetWorkHelper::IPToString(ip);
    m_targetPort = port;
    Log(u"从 pSpecificParam 得到对方IP[%s:%d]", m_targetIP.utf16(), int(m_targetPort));
  } else {
    return FALSE;
  }
  // TRUE means only that the peer's address was found. A request that could not be sent is
  // reported through ReportListenFailure, not through the return value.
  SendSyncRequest();
  return TRUE;
}

void CConDSynUdp3R::SendSyncRequest() {
  using namespace peerway;
  ComPtr<IBaseData> request;
  ComPtr<IProtocolParseBase> coder;
  const auto sender = FindService<ICSSender>(m_services);
  bool sent = sender && CsCmd::MakeCmdData(LongCnnCmd::kCommand, LongCnnCmd::kSyncRequest, request.Put()) &&
              SUCCEEDED(CreateLongCnnBodyCoder(LongCnnBody::SyncRequest, BodyRole::Sending, coder.Put()));
  // dwSyncId repeats the id published in the listen info. The passive end has read the same id
  // from there, so both can match the push against it.
  if (sent) {
    CBuffer reserved;
    CBuffer appGuid(&m_appGuid, sizeof m_appGuid);
    (void)request->SetDword(u"dwToUin", m_targetUin);
    (void)request->SetMem(u"bufwReservedField", reserved.GetBuffer());
    (void)request->SetMem(u"buf16AppGuid", appGuid.GetBuffer());
    (void)request->SetWord(u"wLongCnnVer", m_targetLongCnnVer);
    (void)request->SetDword(u"dwSessionId", m_sessionId);
    (void)request->SetDword(u"dwSyncId", m_syncId);
    // The sink leads the outcome back to OnSyncReply or OnSyncTimeOut.
    sent = SUCCEEDED(sender->SendCommand(request.get(), coder.get(), m_replySink.get(), 1));
  }
  if (!sent) {
    TextLog::Assert(QStringLiteral("发到会话会失败？！"));
    ReportListenFailure();
  }
}

HRESULT CConDSynUdp3R::OnSyncReply(IBaseData* reply, IBaseData*) {
  // A probe may finish the connector before the reply arrives; the late reply must not then report
  // a failure.
  if (m_state == SUS_CONNECTED || m_state == SUS_CLOSED || !reply) return S_OK;
  WORD command = 0;
  WORD subCommand = 0;
  (void)reply->GetWord(u"wCsCmdNo:", &command);
  (void)reply->GetWord(u"wSubCmdNo:", &subCommand);
  if (command != peerway::LongCnnCmd::kCommand || subCommand != peerway::LongCnnCmd::kSyncRequest) {
    TextLog::Assert(QStringLiteral("un expected!"));
    return S_OK;
  }
  // Starts as a failure, so that a reply without the field is not taken for success.
  DWORD code = 1;
  (void)reply->GetDword(u"dwRetCode", &code);
  if (code != 0) ReportListenFailure();  // else the push follows
  return S_OK;
}

// Silence counts like a refusal, unless the session has already finished or been stopped.
HRESULT CConDSynUdp3R::OnSyncTimeOut(IBaseData*) {
  if (m_state != SUS_CONNECTED && m_state != SUS_CLOSED) ReportListenFailure();
  return S_OK;
}

// The three names set here are those ReadSyncInfo looks up at the passive end. That end also needs
// "dwOutIP" and "wOutPort", which are not put in here. The base gets nullptr because the sync data
// is already filled.
BOOL CConDSynUdp3R::GetAddress(QString& selfIP, WORD& selfPort, QString& targetIP, WORD& targetPort,
                               IBaseData** ppSyncInfo) {
  if (!ppSyncInfo || !BaseData::CreateData(ppSyncInfo)) return FALSE;
  (void)(*ppSyncInfo)->SetDword(u"dwSynId", m_syncId);
  (void)(*ppSyncInfo)->SetDword(u"dwSynServerIP", UtilNetWorkHelper::StringToIP(m_syncServer.ip));
  (void)(*ppSyncInfo)->SetWord(u"wSynServerPort", m_syncServer.port);
  return CConDSynUdp3Base::GetAddress(selfIP, selfPort, targetIP, targetPort, nullptr);
}

void CConDSynUdp3R::OnOutsideAddressKnown() {
  // Whoever learns the sync id can aim the server's push at this session: draw it from the
  // system's cryptographic source.
  m_syncId = QRandomGenerator::system()->generate();
  ComPtr<IBuffer> info;
  BYTE* bytes = nullptr;
  if (BaseData::CreateBuffer(info.Put()) && SUCCEEDED(info->SetSize(kSyncInfoSize, &bytes)) && bytes) {
    // Highest byte first: the shifts are 24, 16, 8 and 0, so id 0x01020304 is stored as 01 02 03
    // 04.
    for (int i = 0; i < 4; ++i) bytes[i] = BYTE(m_syncId >> (8 * (3 - i)));
    // The server takes offsets 4 to 9 and the own outside address 10 to 15, which fills the 16
    // bytes exactly. ReadSyncInfo relies on these offsets.
    PutAddress(bytes + 4, {UtilNetWorkHelper::StringToIP(m_syncServer.ip), m_syncServer.port});
    PutAddress(bytes + 10, {UtilNetWorkHelper::StringToIP(m_selfIP), m_selfPort});
    m_listenInfo = info;
  }
  LogSession(u"Listen成功,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],SynId[%u] SynIP[%s:%d] OutIP[%s:%d]", m_syncId,
             m_syncServer.ip.utf16(), int(m_syncServer.port), m_selfIP.utf16(), int(m_selfPort));
  // Comes last, since the report tells the owner that the listen info can be fetched.
  ReportBindInfo(0);
}

void CConDSynUdp3R::OnProbe(WORD test3Cmd, const QString& ip, WORD port) {
  if (test3Cmd != test3_probe::kTest32) return;  // the peer's Test31: our own reach it as well
  // Set before Finish, so that a sync reply or timeout from here on is ignored.
  m_state = SUS_CONNECTED;
  LogSession(u"R方收到Test32\t回送Test32\tTargetUin[%u] SID[%u] bActive[%d] CnnId[%d],From IP[%s:%d]", ip.utf16(),
             int(port));
  Log(u"R方通道建立成功\t耗时[%u]毫秒", ElapsedSincePing());
  // Must stay the last statement, after the logs that still read members: the owner may delete the
  // connector inside.
  Finish(ConnectFinish::kSuccess);
}

void CConDSynUdp3R::LogBadProbe() const { Log(u"STUN错误\tOnRecvClientData CrackTest3Data failed"); }
void CConDSynUdp3R::LogPingRefused(DWORD code) const { Log(u"Ping 失败 dwReturnCode[%d]", int(code)); }

// ---- the passive end ----

CConDSynUdp3E::CConDSynUdp3E(ServiceSource services) : CConDSynUdp3Base(u"STUNE", u"E", std::move(services)) {}

// Works once, from SUS_INIT; unlike the active end there is no second step, because the peer's
// address is already in the arguments.
BOOL CConDSynUdp3E::Connect(ConnectorParams params, IBuffer** ppListenInfo, IBaseData* pSpecificParam) {
  Log(u"Connect In,bufSize=[%u]", ListenInfoSize(ppListenInfo));
  if (!params.sink || m_state != SUS_INIT) return FALSE;
  if (params.bActive) {
    Log(u"Active Can't Call CConDSynUdp3E");
    return FALSE;
  }
  IBuffer* listenInfo = ppListenInfo ? *ppListenInfo : nullptr;
  if (ListenInfoSize(ppListenInfo) == 0 && !pSpecificParam) {
    Log(u"No SynServer Info,Connect failed");
    return FALSE;
  }
  // The sync data is read before a socket is made, so bad data costs no socket. It must also
  // precede OpenSocket, which may start pinging the server inside.
  if (FindOwnUin() == 0 || !ReadSyncInfo(listenInfo, pSpecificParam) || !CreateSocket()) return FALSE;
  KeepParams(params);
  if (!OpenSocket(QString(), 0)) return FALSE;
  return m_state != SUS_CLOSED;
}

bool CConDSynUdp3E::ReadSyncInfo(IBuffer* listenInfo, IBaseData* pSpecificParam) {
  const BYTE* bytes = nullptr;
  DWORD size = 0;
  Address server;
  Address peer;
  if (BytesOf(listenInfo, bytes, size)) {
    if (size < kSyncInfoSize) {
      Log(u"Decode BufListenInfo failed");
      return false;
    }
    // The casts to DWORD keep the shift by 24 out of signed arithmetic when the first byte is 0x80
    // or more.
    m_syncId = DWORD(bytes[0]) << 24 | DWORD(bytes[1]) << 16 | DWORD(bytes[2]) << 8 | bytes[3];
    server = ReadAddress(bytes + 4);
    // Offset 10 plus six bytes ends at 16, the size checked above.
    peer = ReadAddress(bytes + 10);
  } else if (!pSpecificParam || FAILED(pSpecificParam->GetDword(u"dwSynId", &m_syncId)) ||
             FAILED(pSpecificParam->GetDword(u"dwSynServerIP", &server.ip)) ||
             FAILED(pSpecificParam->GetWord(u"wSynServerPort", &server.port)) ||
             FAILED(pSpecificParam->GetDword(u"dwOutIP", &peer.ip)) ||
             FAILED(pSpecificParam->GetWord(u"wOutPort", &peer.port))) {
    Log(u"Get SynInfo From pSpecificParam failed");
    return false;
  }
  // The addresses reach the members only when every field was read; m_syncId may already be
  // changed when a later field is missing.
  m_syncServer = {UtilNetWorkHelper::IPToString(server.ip), server.port};
  m_targetIP = UtilNetWorkHelper::IPToString(peer.ip);
  m_targetPort = peer.port;
  return true;
}

// Publishes the short form without sync data, since the active end drew the id and knows the
// server. RequestSync reads it.
void CConDSynUdp3E::OnOutsideAddressKnown() {
  SetListenInfo(UtilNetWorkHelper::StringToIP(m_selfIP), m_selfPort);
  LogSession(u"Listen成功,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],SynId[%u] SynIP[%s:%d] OutIP[%s:%d]", m_syncId,
             m_syncServer.ip.utf16(), int(m_syncServer.port), m_selfIP.utf16(), int(m_selfPort));
  ReportBindInfo(0);
}

void CConDSynUdp3E::OnProbe(WORD test3Cmd, const QString& ip, WORD port) {
  // Another probe is only logged and leaves the state alone, so a later Test31 can still finish
  // the connector.
  if (test3Cmd != test3_probe::kTest31) {
    Log(u"OnUDPRecv unknow wTest3Cmd[%d]\r\n", int(test3Cmd));
    return;
  }
  m_state = SUS_CONNECTED;
  // Has to go out before Finish, which hands the socket over to the channel. The active end
  // finishes only on this Test32.
  SendProbe(test3_probe::kTest32);
  LogSession(u"E方收到Test31\t回送Test32\tTargetUin[%u] SID[%u] bActive[%d] CnnId[%d],From IP[%s:%d]", ip.utf16(),
             int(port));
  Log(u"E方通道建立成功\t耗时[%u]毫秒", ElapsedSincePing());
  Finish(ConnectFinish::kSuccess);
}

void CConDSynUdp3E::LogBadProbe() const { Log(u"解包STUN对端数据出错！"); }
void CConDSynUdp3E::LogPingRefused(DWORD code) const { Log(u"ping 失败 dwRetCode[%d]", int(code)); }
