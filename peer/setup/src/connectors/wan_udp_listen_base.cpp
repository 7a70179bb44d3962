/*
 * Listens for a peer across the Internet, first finding out under which outside address this end
 * can be reached. Connect opens the socket; after the bind, OnSocketOpen either publishes the
 * SOCKS5 relay address or starts a round of pings to several servers. Host names pass through the
 * resolver and come back in OnResolved, and the first readable reply reaches OnOtherDatagram,
 * which publishes the address it carries. From then on the base class runs the step table with the
 * peer. m_addressLearned separates the two phases: once it is set, late lookups and replies are
 * dropped.
 */
#include "connectors/wan_udp_listen_base.h"

#include "connectors/ping_packets.h"
#include "helpers/bound_method.h"
#include "interfaces/host_resolver.h"
#include "interfaces/net_env.h"
#include "interfaces/peer_channel.h"
#include "kernel/version.h"
#include "network/net_helper.h"
#include "network/socket_base.h"
#include "shared/buffer.h"
#include "shared/misc_util.h"

namespace peerway {

// The host resolver's result sink.
template <typename Owner>
class CResolveAdapter final : public ComObject<CResolveAdapter<Owner>, AtomicCount, IHostResolverSink>,
                              public BoundMethods<Owner> {
 public:
  using ResultMethod = void (Owner::*)(IBuffer*, IBuffer*, LONG, IBuffer*, WORD, DWORD);

  // Keeps a plain pointer to the owner, so the owner has to detach the adapter before it goes
  // away.
  CResolveAdapter(Owner* owner, ResultMethod onResult) : BoundMethods<Owner>(owner), m_onResult(onResult) {}

  HRESULT OnResolveResult(IBuffer* host, IBuffer* service, LONG result, IBuffer* address, WORD port,
                          DWORD cookie) override {
    return this->Forward(m_onResult, host, service, result, address, port, cookie);
  }

 private:
  // Private, so that the adapter cannot live on the stack and ends through its reference count.
  ~CResolveAdapter() override = default;

  ResultMethod m_onResult;
};

}  // namespace peerway

namespace {

using Step = CConDUdpBase::Step;
using namespace UdpSubCmd;

constexpr BYTE kSocks5Proxy = 1;
constexpr LONG kResolved = 0;

constexpr char16_t kListenDone[] =
    u"通道建立成功,收到SUBCMD_ANSWER_ACK_MAKE_CHANNEL,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],From IP[%s:%d]";

// Kind 32, listening: 3 answered with 6, then 7 closes.
constexpr Step kWanRlSteps[] = {
    {kReTestChannel2, kAckMakeChannel, kAnswerAckMakeChannel, false, nullptr},
    {kAnswerAckMakeChannel, kNone, kNone, true, kListenDone},
};
// Kind 16, listening: 4 answered with 5, then 6 answered with 7 closes.
constexpr Step kWanElSteps[] = {
    {kTestChannel1, kAnswerTestChannel1, kAckMakeChannel, false,
     u"收到SUBCMD_TEST_CHANNEL1,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],From IP[%s:%d]"},
    {kAckMakeChannel, kAnswerAckMakeChannel, kNone, true,
     u"通道建立成功,收到SUBCMD_ACK_MAKE_CHANNEL,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],From IP[%s:%d]"},
};

// Relies on StringToIP giving 0xFFFFFFFF for text that is not an address; such text is treated as
// a host name.
bool IsDotted(const QString& host) { return UtilNetWorkHelper::StringToIP(host) != 0xFFFFFFFF; }

QString TextOf(IBuffer* buffer) {
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!buffer || FAILED(buffer->GetData(&data)) || FAILED(buffer->GetSize(&size)) || !data) return {};
  // The size counts bytes, so 22 bytes make 11 characters. The length is passed on because the
  // buffer need not end in a zero.
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(data), int(size / sizeof(char16_t)));
}

}  // namespace

// The draw function supplies the number from which the ping servers are picked. Passing one in
// makes the choice repeatable; an empty one falls back to MakeUniqueId.
CConDWanUdpLBase::CConDWanUdpLBase(WORD kind, const char16_t* tag, ServiceSource services, std::span<const Step> steps,
                                   WORD firstExpected, std::function<int()> draw)
    : CConDUdpBase(kind, tag, std::move(services), steps),
      m_firstExpected(firstExpected),
      m_draw(draw ? std::move(draw) : std::function<int()>(MiscUtil::MakeUniqueId)) {}

CConDWanUdpLBase::~CConDWanUdpLBase() {
  // Lookups are cancelled first, since cancelling names the sink; the detach then covers a
  // resolver that still holds a reference to it.
  CancelResolutions();
  if (m_resolveSink) m_resolveSink->Detach();
}

BOOL CConDWanUdpLBase::Connect(ConnectorParams params, IBuffer**, IBaseData*) {
  if (m_socket) {
    Log(u"Connect is called before,m_pUdpSocket=[%u]", unsigned(reinterpret_cast<quintptr>(m_socket.get())));
    return FALSE;
  }
  if (!params.sink) return FALSE;
  // Set before the socket opens, so the first step is armed however early the peer's packet comes.
  m_expected = m_firstExpected;
  if (!CreateSocket(false)) return FALSE;
  KeepParams(params);
  if (!StartBase()) return FALSE;
  LogSession(u"开始连接,先Listen,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d]");
  // While this is false ReportListen stays silent, so a bind failure inside OpenSocket reaches the
  // owner through the return value alone and not twice.
  m_opened = false;
  if (!OpenSocket()) {
    m_connecting = false;
    return FALSE;
  }
  m_opened = true;
  return TRUE;
}

// A missing service or a failed query gives 0, which the callers treat as no proxy. The value 1
// selects the SOCKS5 path, and any other non-zero value still means that names are left
// unresolved.
BYTE CConDWanUdpLBase::ProxyType() const {
  const auto env = FindService<INetworkEnv>(m_services);
  BYTE type = 0;
  BOOL natDirect = FALSE;
  BOOL publicDirect = FALSE;
  if (!env || FAILED(env->GetNetworkType(&type, &natDirect, &publicDirect))) return 0;
  return type;
}

void CConDWanUdpLBase::OnSocketOpen(LPCWSTR error, LPCWSTR address, UINT port) {
  if (!m_connecting) return;
  if (error) {
    Log(u"OnUDPBind FAILED,SNID[%u]", m_sessionId);
    m_connecting = false;
    ReportListen(false);
    return;
  }
  if (ProxyType() == kSocks5Proxy) {
    // The proxy's relay address is the one the peer can reach.
    m_selfIP = address ? QString::fromUtf16(address) : QString();
    m_selfPort = WORD(port);
    m_addressLearned = true;
    ReportListen(true);
    return;
  }
  // This is the socket's own address, kept for the log below; a ping reply overwrites it before
  // anything is published.
  m_selfIP = address ? QString::fromUtf16(address) : QString();
  m_selfPort = WORD(port);
  RunPingRound();
  LogSession(u"Ping Server,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],IP[%s:%d]", m_selfIP.utf16(), int(m_selfPort));
}

// Success needs m_selfIP and m_selfPort to hold the outside address already, because they go into
// the listen info before the owner is told.
void CConDWanUdpLBase::ReportListen(bool success) {
  if (!m_opened || !m_sink) return;
  if (!success) {
    ReportBindInfo(1);
    return;
  }
  SetListenInfo(UtilNetWorkHelper::StringToIP(m_selfIP), m_selfPort);
  LogSession(u"Listen成功,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],IP[%s:%d]", m_selfIP.utf16(), int(m_selfPort));
  ReportBindInfo(0);
}

// A cookie of 0 means that no lookup is pending for that server. Emptying the list also makes a
// late result harmless, as OnResolved finds no entry with its cookie.
void CConDWanUdpLBase::CancelResolutions() {
  for (PingServer& server : m_pingServers) {
    if (server.cookie != 0 && m_resolver) (void)m_resolver->CancelResolve(m_resolveSink.get(), server.cookie);
    server.cookie = 0;
  }
  m_pingServers.clear();
}

// Starts from an empty list, so lookups of an earlier round cannot answer for servers of this one.
// The list is filled completely before the first send: a server's position is its number in the
// ping, and the references taken below would not survive further growth.
void CConDWanUdpLBase::RunPingRound() {
  CancelResolutions();
  const WORD port = peerway::PingServerPort();
  for (const int index : peerway::PingServerIndices(m_draw())) {
    m_pingServers.push_back({peerway::PingServerHost(index), port, 0});
    Log(u"Ping Svr[%s:%d]", m_pingServers.back().host.utf16(), int(port));
  }
  const bool viaProxy = ProxyType() != 0;  // the proxy resolves names itself
  for (std::size_t number = 0; number < m_pingServers.size(); ++number) {
    PingServer& server = m_pingServers[number];
    if (viaProxy || IsDotted(server.host)) {
      SendPing(int(number), server.host, server.port);
      continue;
    }
    if (!m_resolver) m_resolver = FindService<IHostResolver>(m_services);
    // Without a resolver a named server is passed over, while dotted ones still get their ping.
    if (!m_resolver) continue;
    // The host goes in as UTF-16 with its size in bytes, whereas the port goes in as plain decimal
    // digits: port 8000 would be the four bytes of "8000".
    CBuffer host(server.host.utf16(), DWORD(server.host.size() * sizeof(char16_t)));
    ComPtr<IBuffer> cached;
    // A cached address saves the lookup, and the ping leaves in this same pass.
    if (SUCCEEDED(m_resolver->GetCachedAddress(host.GetBuffer(), cached.Put())) && cached) {
      SendPing(int(number), TextOf(cached.get()), server.port);
      continue;
    }
    if (!m_resolveSink)
      m_resolveSink = peerway::CResolveAdapter<CConDWanUdpLBase>::Make(this, &CConDWanUdpLBase::OnResolved);
    const QByteArray portText = QByteArray::number(server.port);
    CBuffer service(portText.constData(), DWORD(portText.size()));
    DWORD cookie = 0;
    if (SUCCEEDED(m_resolver->Resolve(host.GetBuffer(), service.GetBuffer(), m_resolveSink.get(), &cookie)))
      server.cookie = cookie;
    Log(u"StartSynServerHostResolve IP[%s] Port[%d]", server.host.utf16(), int(server.port));
  }
}

// Finds the server by its cookie and clears the cookie, so a repeated result for it is ignored. A
// failed lookup drops that one server and leaves the rest of the round running.
void CConDWanUdpLBase::OnResolved(IBuffer*, IBuffer*, LONG result, IBuffer* address, WORD, DWORD cookie) {
  for (std::size_t number = 0; number < m_pingServers.size(); ++number) {
    PingServer& server = m_pingServers[number];
    if (cookie == 0 || server.cookie != cookie) continue;
    server.cookie = 0;
    if (result != kResolved || !address) {
      Log(u"DNS Failed IP[%s]Port[%d]", server.host.utf16(), int(server.port));
      return;
    }
    const QString resolved = TextOf(address);
    Log(u"DNS Success --> IP[%s] Port[%d] ", resolved.utf16(), int(server.port));
    // A lookup may finish after another server has replied or the attempt has ended, and then no
    // ping is needed.
    if (!m_addressLearned && m_connecting) SendPing(int(number), resolved, server.port);
    return;
  }
}

// The number sent is the server's position in the current round, not its index in the server
// table. The ping command marks the packet, so that OnSendTimeout can tell a lost ping from a lost
// test packet.
void CConDWanUdpLBase::SendPing(int serverNumber, const QString& address, WORD port) {
  SendInfo info;
  info.wCmd = peerway::kPingCommand;
  info.wSeq = 1;
  info.bNeedReply = true;
  info.cPacketNumPerTime = 1;
  info.cRetryLimit = 1;
  info.cRetryInterval = 2;
  const QByteArray ping =
      peerway::BuildPingRequest(Version::GetMainVersion(), Version::GetSubVersion(), WORD(serverNumber), OwnUin());
  Log(u"Send Ping to nSvrIndex[%d] IP[%s:%d]", serverNumber, address.utf16(), int(port));
  (void)SendReliableTo(address, port, info, ping);
}

void CConDWanUdpLBase::OnOtherDatagram(LPCWSTR, UINT, int length, const BYTE* data) {
  // OnRecv has already made sure that there is at least one byte and that the attempt is running.
  // Replies from the round's other servers stop here once an address is known.
  if (data[0] != 0x5A || m_addressLearned) return;
  DWORD address = 0;
  WORD port = 0;
  if (!peerway::ReadPingReply(data, length, address, port)) return;
  // Pings to the other servers must stop now: with the address learned, their time-out would no
  // longer start a round but end the attempt as failed.
  CancelRetries();
  m_addressLearned = true;
  m_selfIP = UtilNetWorkHelper::IPToString(address);
  m_selfPort = port;
  ReportListen(true);
}

void CConDWanUdpLBase::OnSendTimeout(WORD wCmd) {
  if (!m_connecting) return;
  // Allows one more round: the first ping time-out raises m_pingRounds from 0 to 1 and draws
  // servers again, and a ping time-out in that second round falls through to the failure below.
  if (wCmd == peerway::kPingCommand && !m_addressLearned && m_pingRounds < 1) {
    ++m_pingRounds;
    // The remaining pings of the old round are dropped, or their time-outs would be counted
    // against the new one.
    CancelRetries();
    RunPingRound();
    return;
  }
  LogSession(u"建立通道失败,连接超时,TargetUin[%u] SID[%u] bActive[%d] CnnId[%d],Cnn to IP[%s:%d]", m_targetIP.utf16(),
             int(m_targetPort));
  Finish(ConnectFinish::kConnectFailed);
}

// Waits for 3, answers with 6 and finishes on 7; the first expected value must match the first
// step of the table.
CConDWanUdpRL::CConDWanUdpRL(ServiceSource services, std::function<int()> draw)
    : CConDWanUdpLBase(ConnectorKind::kWanUdpEC, u"CConDWanUdpRL", std::move(services), kWanRlSteps, kReTestChannel2,
                       std::move(draw)) {}

// Waits for 4, answers with 5, then answers 6 with 7 and finishes, so its last packet is a reply.
CConDWanUdpEL::CConDWanUdpEL(ServiceSource services, std::function<int()> draw)
    : CConDWanUdpLBase(ConnectorKind::kWanUdpEL, u"CConDWanUdpEL", std::move(services), kWanElSteps, kTestChannel1,
                       std::move(draw)) {}
