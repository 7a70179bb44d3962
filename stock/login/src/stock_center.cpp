/*
 * Logs in to two servers in a chain of callbacks: the pre-login data gives the addresses, the
 * market tunnel is opened first, its reply opens the rebuild tunnel, and the reference data is
 * then updated before the login counts as done. m_logining marks a running login, and callbacks
 * that find it false drop their result. OnLoginSucceed starts the heartbeats, while OnLoginFail
 * stops both processors and starts the automatic relogin. GotoStatusOP sets the online and
 * initialising flags together and tells the status listeners about a change.
 */
#include "stock_center.h"

#include <set>

#include "auto_relogin.h"
#include "auto_update_reference.h"
#include "common/vec_sink.h"
#include "interfaces/channel.h"
#include "interfaces/cs_processor.h"
#include "interfaces/self_stock.h"
#include "interfaces/service_ticket.h"
#include "interfaces/stock_reference.h"
#include "kernel/answer_value.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/cs_request.h"
#include "kernel/receiver_sink_adapter.h"
#include "network/net_helper.h"
#include "port/answer_as.h"
#include "port/codepage.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/cs_cmd.h"
#include "shared/field_read.h"
#include "shared/misc_util.h"
#include "sink_helper_adapter.h"
#include "stock_center_events.h"
#include "stock_log.h"
#include "stock_packets.h"
#include "stock_pre_login.h"
#include "stock_push_data_mgr.h"
#include "stock_services.h"

namespace stock {
namespace {

constexpr LONG kTcpChannel = 2;
constexpr BYTE kStockTicketType = 0;

// The two market indexes every login subscribes.
struct IndexKey {
  DWORD marketType;
  const char16_t* code;
};
constexpr IndexKey kDefaultIndexKeys[] = {{0x1100, u"1A0001"}, {0x1200, u"2A01"}};

// A null processor is skipped, so StopServers also works when OnStart never ran or failed
// half-way.
void StopProcessor(IIMCSProcessorForLogin* processor) {
  if (!processor) return;
  (void)processor->ClearPending();
  (void)processor->Stop();
}

// The index of a stock key; false (logged) when the reference data does not know it.
bool IndexOf(IStockReference* reference, IBaseData* key, DWORD& index) {
  if (reference && key && SUCCEEDED(reference->GetStockIndex(key, &index))) return true;
  StockLog(u"数据不一致：本地取不到，时机或逻辑或ref数据出问题了！");
  return false;
}

// Entries that cannot be read or are null are left out, so the result may be shorter than the
// array and its positions need not match.
std::vector<ComPtr<IBaseData>> KeysOf(IBaseArray* keys) {
  std::vector<ComPtr<IBaseData>> result;
  const UINT count = BaseData::CountOf(keys);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> key;
    if (SUCCEEDED(keys->GetData(i, key.Put())) && key) result.push_back(key);
  }
  return result;
}

}  // namespace

// The three functions are filled in by position: network state, IM state, random number. The
// user's number is looked up at each IM check, not once at construction.
StockCenterEnvironment StockCenterEnvironment::System(const ServiceSource& services) {
  return {[] { return UtilNetWorkHelper::IsNetConnectionOK() != 0; },
          [services] { return ContactUtil::IsContactOnline(services, ContactUtil::GetSelfUin(services)); },
          [] { return MiscUtil::MakeUniqueId(); }};
}

CStockCenter::CStockCenter() : CStockCenter(PlatformService, StockCenterEnvironment::System(PlatformService)) {}

// The sinks and callbacks hold a raw pointer to this object, which is why the destructor has to
// detach them. The initialisers after the first two read the members m_services and m_environment,
// because the parameters have been moved from by then.
CStockCenter::CStockCenter(ServiceSource services, StockCenterEnvironment environment)
    : m_services(std::move(services)),
      m_environment(std::move(environment)),
      m_autoRelogin(std::make_unique<CAutoRelogin>([this] { (void)Relogin(nullptr); }, m_environment.imOnline,
                                                   m_environment.random)),
      m_autoReference(std::make_unique<CAutoUpdateReference>(
          [this] {
            // No sink is passed, so the result of a timed refresh does not come back through
            // OnUpdateReferenceDone; the refresh timer is stopped by OnReferenceUpdated instead.
            if (const ComPtr<IStockReference> reference = FindService<IStockReference>(m_services))
              (void)reference->UpdateReference(nullptr);
          },
          m_environment.random)),
      m_preLoginSink(SinkHelperAdapter<CStockCenter>::Make(this, &CStockCenter::OnPreLoginData)),
      m_referenceSink(SinkHelperAdapter<CStockCenter>::Make(this, &CStockCenter::OnUpdateReferenceDone)),
      m_marketReplySink(
          CSReplyAdapter<CStockCenter>::Make(this, &CStockCenter::OnRecvReply_Market, &CStockCenter::OnTimeOut_Market)),
      m_rebuildReplySink(CSReplyAdapter<CStockCenter>::Make(this, &CStockCenter::OnRecvReply_Rebuild,
                                                            &CStockCenter::OnTimeOut_Rebuild)),
      m_events(CStockCenterEvents::Make(this)) {
  m_market.keeper = std::make_unique<CTunnelKeeper>(static_cast<ITunnelKeeperOwner*>(this), m_environment.networkUp);
  m_rebuild.keeper = std::make_unique<CTunnelKeeper>(static_cast<ITunnelKeeperOwner*>(this), m_environment.networkUp);
}

// Events and sinks are cut off first, so nothing can call into the object while the keepers,
// timers and processors are being taken down. StopServers comes last and needs only the two
// processors.
CStockCenter::~CStockCenter() {
  (void)CsCmd::UnregisterExtension(uuidof<IStockReferenceEvent>(), static_cast<IStockReferenceEvent*>(m_events.get()));
  // This event is registered in ActivateSelfStocks and not in OnStart, so the flag tells whether
  // there is anything to undo.
  if (m_selfStockEventRegistered)
    (void)CsCmd::UnregisterExtension(uuidof<ISelfStockListEvent>(), static_cast<ISelfStockListEvent*>(m_events.get()));
  m_events->Detach();
  m_preLoginSink->Detach();
  m_referenceSink->Detach();
  m_marketReplySink->Detach();
  m_rebuildReplySink->Detach();
  StopKeepers();
  m_autoRelogin.reset();
  m_autoReference.reset();
  StopServers();
}

HRESULT CStockCenter::QueryInterface(REFIID riid, void** object) {
  // The casts name the base that answers for these two general interfaces, so a caller gets the
  // same pointer at each request.
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
  if (riid == uuidof<IDispatch>()) return AnswerAs(static_cast<IStockCenter*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

HRESULT CStockCenter::OnStart() {
  (void)CsCmd::RegisterExtension(uuidof<IStockReferenceEvent>(), nullptr,
                                 static_cast<IStockReferenceEvent*>(m_events.get()));
  const ComPtr<IIMConnectionMgr> connections = FindService<IIMConnectionMgr>(m_services);
  // Both processors are made once here and kept. ConnectServer later attaches new channels to the
  // same objects, so the pointers given to the push manager stay valid across relogins.
  if (!connections || FAILED(connections->CreateCSProcessor(m_rebuild.processor.Put())) || !m_rebuild.processor ||
      FAILED(connections->CreateCSProcessor(m_market.processor.Put())) || !m_market.processor)
    return E_FAIL;
  const ComPtr<IStockPushDataMgr> pushes = FindService<IStockPushDataMgr>(m_services);
  if (!pushes) return E_FAIL;
  (void)pushes->SetMarketProcessor(m_market.processor.get());
  (void)pushes->SetRebuildProcessor(m_rebuild.processor.get());
  return S_OK;
}

HRESULT CStockCenter::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  return ProvidePushSink(pointId, m_events.get(), provider, E_INVALIDARG);
}

// A call during a running login fails, unlike Relogin, which joins it. If only the sink list is
// still busy, the sink is added to it and no new login starts.
HRESULT CStockCenter::Login(ISinkHelper* sink) {
  if (m_logining) return E_FAIL;
  if (m_loginSinks.IsBusy()) {
    m_loginSinks.Add(sink);
    return S_OK;
  }
  // Relogin refuses to work while this count is 0, so a first login has to come through here.
  ++m_loginAttempts;
  // The sink has to be in the list before Step0_GetSvrList runs, because that step can fail at
  // once and OnLoginFail then completes the list.
  m_loginSinks.Add(sink);
  Step0_GetSvrList();
  m_market.keeper->Reset();
  m_rebuild.keeper->Reset();
  return S_OK;
}

HRESULT CStockCenter::Relogin(ISinkHelper* sink) {
  StockLog(u"CStockCenter::Relogin...");
  if (m_loginAttempts == 0) {
    StockLog(u"Relogin 出现异常情况-从来没有登录过，内部逻辑出问题了！");
    return E_FAIL;
  }
  // Busy is read before Add changes the list. A caller that joins a running login shares its
  // result, and the pre-login data is not requested a second time.
  const bool joining = m_loginSinks.IsBusy();
  m_loginSinks.Add(sink);
  if (!joining) Step0_GetSvrList();
  return S_OK;
}

HRESULT CStockCenter::SendToRebuild(IBaseData* request, IProtocolParseBase* desc, ICSReplySink* sink) {
  return SendVia(m_rebuild, request, desc, sink);
}

HRESULT CStockCenter::SendToMarket(IBaseData* request, IProtocolParseBase* desc, ICSReplySink* sink) {
  return SendVia(m_market, request, desc, sink);
}

// Fails without a processor, which is the case before OnStart has succeeded. The sender interface
// is asked for at each call and released on return.
HRESULT CStockCenter::SendVia(Server& server, IBaseData* request, IProtocolParseBase* desc, ICSReplySink* sink) {
  ComPtr<ICSSender> sender;
  if (!server.processor || FAILED(server.processor->QueryInterface(uuidof<ICSSender>(), sender.PutVoid())) || !sender)
    return E_FAIL;
  return sender->SendCommand(request, desc, sink, TRUE);
}

HRESULT CStockCenter::Logout() {
  DoLogout(true);
  return S_OK;
}

BOOL CStockCenter::IsAutoReloginStopped() { return !m_autoRelogin->IsRunning(); }

// The value is on the GetTickCount scale, or CAutoRelogin::kNoneDue when no relogin is scheduled,
// so callers must test for that before they compute a waiting time.
HRESULT CStockCenter::GetNextReloginTick(DWORD* tick) { return AnswerValue(tick, m_autoRelogin->NextTick()); }

HRESULT CStockCenter::RaiseMarketNetbroken(LONG) {
  // A break reported while offline is dropped, yet the caller still gets S_OK; the rebuild side
  // does the same.
  if (m_stockOnline) (void)m_market.keeper->InternalRaiseNetbroken();
  return S_OK;
}

HRESULT CStockCenter::RaiseRebuildNetbroken(LONG) {
  if (m_stockOnline) (void)m_rebuild.keeper->InternalRaiseNetbroken();
  return S_OK;
}

// The ticket's bytes up to the first NUL, in the ANSI code page. A missing or empty ticket
// is a failure: a tunnel request without one could only be refused.
HRESULT CStockCenter::GetTicket(BSTR* ticket) {
  // The caller owns the string it receives. The output is cleared before the first step that can
  // fail, so a failed call leaves null there.
  if (!ticket) return E_POINTER;
  *ticket = nullptr;
  const ComPtr<IServiceTicketMgr> tickets = FindService<IServiceTicketMgr>(m_services);
  ComPtr<IBaseData> data;
  CBuffer bytes;
  if (!tickets || FAILED(tickets->GetTicket(kStockTicketType, data.Put())) || !data ||
      !BaseData::GetMem(data.get(), u"bufTicketData", bytes))
    return E_FAIL;
  const QByteArray raw(reinterpret_cast<const char*>(bytes.GetData()), qsizetype(bytes.GetSize()));
  // The bytes 41 42 00 43 give "AB". Without a NUL the whole buffer is taken, and a buffer that
  // starts with a NUL gives an empty text and so E_FAIL.
  const QByteArray text = raw.left(raw.indexOf('\0') < 0 ? raw.size() : raw.indexOf('\0'));
  if (text.isEmpty()) return E_FAIL;
  *ticket = BStr(port::FromCp936(text)).Detach();
  return S_OK;
}

void CStockCenter::UpdateTicket() {
  if (const ComPtr<IServiceTicketMgr> tickets = FindService<IServiceTicketMgr>(m_services))
    (void)tickets->UpdateTicket(kStockTicketType);
}

HRESULT CStockCenter::InternalOnMarketInitNotice() {
  if (m_doingInit) {
    StockLog(u"InternalOnMarketInitNotice 警告:初始化期间重复收到初始化消息将不做任何处理！");
    return S_OK;
  }
  // The online flag is passed on unchanged. If the stock side is online, this change also starts
  // the reference refresh timer in GotoStatusOP.
  GotoStatusOP(m_stockOnline, true, true);
  return S_OK;
}

HRESULT CStockCenter::InternalOnMarketInitFinished() {
  // Clears only the initialising flag. The refresh timer is left running here and stops when
  // OnReferenceUpdated reports new data.
  GotoStatusOP(m_stockOnline, false, true);
  return S_OK;
}

HRESULT CStockCenter::StartAutoUpdateReference() { return m_autoReference->Start(); }

void CStockCenter::Step0_GetSvrList() {
  // The flag goes up before the request, because OnPreLoginData refuses data while no login is
  // running.
  m_logining = true;
  m_marketCache.Reset();
  m_rebuildCache.Reset();
  for (IStockLoginEvent* sink : CVecSink<IStockLoginEvent>()) (void)sink->OnLoginStart();
  const ComPtr<IStockPreLogin> preLogin = FindService<IStockPreLogin>(m_services);
  if (!preLogin || FAILED(preLogin->RequestPreLoginData(m_preLoginSink.get())))
    OnLoginFail(QString::fromUtf8("Step0_GetSvrList错误！"), 0);
}

HRESULT CStockCenter::OnPreLoginData(LONG code, IBaseData* data) {
  if (!m_logining) return E_FAIL;
  if (code != CallbackResult::Success) {
    OnLoginFail(QString::fromUtf8("RequestPreLoginData失败！"), 0);
    return S_OK;
  }
  const auto fill = [data](const char16_t* name, QList<CStockSvrIPMgr::Address>& list) {
    // The list is emptied before the array is looked up, so an answer without servers cannot leave
    // addresses of an earlier login behind. SelectIpToLogin then turns to the cache.
    list.clear();
    ComPtr<IBaseArray> servers;
    if (!data || FAILED(data->GetArray(name, servers.Put())) || !servers) return;
    for (const ComPtr<IBaseData>& server : KeysOf(servers.get())) {
      DWORD ip = 0;
      WORD port = 0;
      BYTE netType = 0;
      (void)server->GetByte(u"NET_TYPE", &netType);  // read, not used
      // An entry that lacks its address or its port is skipped, and the rest of the list is still
      // used.
      if (SUCCEEDED(server->GetDword(u"SERVER_IP", &ip)) && SUCCEEDED(server->GetWord(u"SERVER_PORT", &port)))
        list.append({UtilNetWorkHelper::IPToString(ip), port});
    }
  };
  fill(u"arrServerInfo_Rebuild", m_preRebuild);
  fill(u"arrServerInfo_Market", m_preMarket);
  if (!SelectIpToLogin()) {
    OnLoginFail(QString::fromUtf8("_SelectIpToLogin错误！"), 0);
    return S_OK;
  }
  // Only the market server is connected here. The rebuild address is already chosen, but its
  // tunnel waits for the market reply in OnTunnelReply.
  if (FAILED(ConnectServer(m_market, m_marketReplySink.get())))
    OnLoginFail(QString::fromUtf8("Step1_LoginMarket错误！"), 0);
  return S_OK;
}

// Takes the first address of the fresh list and asks the cache only when that list is empty. Both
// servers need an address: if the market has none, the rebuild server is not tried and the login
// fails.
bool CStockCenter::SelectIpToLogin() {
  const auto pick = [](Server& server, QList<CStockSvrIPMgr::Address>& list, CStockSvrIPMgr& cache) {
    if (!list.isEmpty()) {
      const CStockSvrIPMgr::Address address = list.takeFirst();
      server.ip = address.ip;
      server.port = address.port;
      return true;
    }
    return cache.PickNext(server.ip, server.port) != FALSE;
  };
  return pick(m_market, m_preMarket, m_marketCache) && pick(m_rebuild, m_preRebuild, m_rebuildCache);
}

// S_OK does not mean that the tunnel request went out. Failures with a prompt of their own, such
// as a refused connection or a missing ticket, are passed to OnLoginFail here and answered with
// S_OK. A failure code means that nothing has been reported yet and the caller must call
// OnLoginFail. Keeping to this split makes each failed login end once.
HRESULT CStockCenter::ConnectServer(Server& server, ICSReplySink* replySink) {
  const ComPtr<IIMConnectionMgr> connections = FindService<IIMConnectionMgr>(m_services);
  if (!connections || !server.processor) return E_FAIL;
  // Each attempt gets a new connector, while the processor is reused.
  server.connector = nullptr;
  ComPtr<IBaseData> options;
  if (FAILED(connections->CreateCSProcessor(server.connector.Put())) || !server.connector ||
      !BaseData::CreateData(options.Put()))
    return E_FAIL;
  (void)options->SetDword(u"dwUin", ContactUtil::GetSelfUin(m_services));
  (void)options->SetBool(u"SC_bNoCrypt", TRUE);
  (void)server.connector->SetOption(options.get());
  const BStr ip(server.ip);
  if (FAILED(server.connector->SetServer(ip.get(), server.port, kTcpChannel))) return E_FAIL;
  if (FAILED(server.connector->Start())) {
    OnLoginFail(QString::fromUtf8("连接%1服务器失败！").arg(QString::fromUtf16(server.name)), 0);
    return S_OK;
  }
  ComPtr<IIMChannel> channel;
  // The connector only opens the connection. Its channel is then moved to the long-lived
  // processor, which sends the tunnel request below, so this has to happen before SendVia.
  if (FAILED(server.connector->DetachChannel(channel.Put())) || !channel ||
      FAILED(server.processor->AttachChannel(channel.get())))
    return E_FAIL;
  (void)server.processor->SetOption(options.get());

  BStr ticket;
  if (FAILED(GetTicket(ticket.Put()))) {
    OnLoginFail(QString::fromUtf8("取不到Stock票据！"), 0);
    return S_OK;
  }
  ComPtr<IBaseData> request;
  ComPtr<IProtocolParseBase> desc;
  if (!CsCmd::MakeCmdData(SKT_CREATE_TUNNEL, 0, request.Put()) ||
      FAILED(CPacketFieldCoder::Create<CCreateTunnelPacket>(desc.Put())))
    return E_FAIL;
  (void)request->SetBool(u"bCsCmdNoCyrpt", TRUE);
  (void)request->SetStr(u"bsTicket", ticket.get());
  (void)request->SetDword(u"dwClientIP", UtilNetWorkHelper::GetWanIP());
  if (FAILED(SendVia(server, request.get(), desc.get(), replySink)))
    OnLoginFail(QString::fromUtf8("向%1服务器发包失败！").arg(QString::fromUtf16(server.name)), 0);
  return S_OK;
}

// A null request, or one whose command cannot be read, counts as some other command, and the reply
// and timeout handlers then ignore it.
bool CStockCenter::IsTunnelRequest(IBaseData* request) const {
  WORD command = 0;
  return request && SUCCEEDED(request->GetWord(u"wCsCmdNo:", &command)) && command == SKT_CREATE_TUNNEL;
}

HRESULT CStockCenter::OnRecvReply_Market(IBaseData* reply, IBaseData* request) {
  return OnTunnelReply(m_market, reply, request);
}

HRESULT CStockCenter::OnRecvReply_Rebuild(IBaseData* reply, IBaseData* request) {
  return OnTunnelReply(m_rebuild, reply, request);
}

HRESULT CStockCenter::OnTunnelReply(Server& server, IBaseData* reply, IBaseData* request) {
  if (!IsTunnelRequest(request)) return 0;
  // A reply that arrives after the login was cancelled or has failed must not carry the chain on.
  if (!m_logining) return E_FAIL;
  const bool isMarket = &server == &m_market;
  DWORD code = DWORD(-1);
  // The code is set again after a failed read, so a missing or unreadable reply counts as a
  // failure whatever the getter left in the variable.
  if (!reply || FAILED(reply->GetDword(u"dwRetCode", &code))) code = DWORD(-1);
  // Kept for OnLoginSucceed, which derives the initialising state from the codes of both servers.
  server.tunnelCode = code;
  // A server that is still initialising has accepted the tunnel, so the chain goes on. The
  // heartbeat interval is read only from a reply with code 0; otherwise the earlier value stays in
  // use.
  if (code == 0 || code == kInitialising) {
    WORD seconds = 0;
    // An interval of 0 would make heartbeats run back to back: the interval stays.
    if (code == 0 && SUCCEEDED(reply->GetWord(u"wHeartbeatInterval", &seconds)) && seconds)
      server.heartbeatSeconds = seconds;
    if (isMarket) {
      if (FAILED(ConnectServer(m_rebuild, m_rebuildReplySink.get())))
        OnLoginFail(QString::fromUtf8("Step2_LoginRebuild错误！"), 0);
    } else if (code == kInitialising) {
      // The reference update is skipped while the rebuild server initialises. OnLoginSucceed
      // enters the initialising state, and the refresh timer started there asks for the data
      // later.
      OnLoginSucceed();
    } else {
      // The login is not finished yet: OnUpdateReferenceDone completes it. This path is also taken
      // when the market answered kInitialising and the rebuild server 0, and the login then still
      // ends in the initialising state.
      const ComPtr<IStockReference> reference = FindService<IStockReference>(m_services);
      if (!reference || FAILED(reference->UpdateReference(m_referenceSink.get())))
        OnLoginFail(QString::fromUtf8("UpdateReference失败！"), 0);
    }
    return S_OK;
  }
  if (code == kTicketRefused) {
    StockLog(u"鉴权失败，_UpdateTicket 一下");
    // The new ticket is asked for before OnLoginFail starts the automatic relogin, whose next
    // attempt reads the ticket again in ConnectServer.
    UpdateTicket();
  }
  QString prompt;
  (void)BaseData::GetStr(reply, u"strRetMsg", prompt);
  if (isMarket) {
    OnLoginFail(prompt, 0);
  } else {
    OnLoginFail(prompt + QString::fromUtf8("----CStockCenter::OnRecvReply_Rebuild：SKT_CREATE_TUNNEL返回失败！"),
                LONG(code));
  }
  return S_OK;
}

HRESULT CStockCenter::OnTimeOut_Market(IBaseData* request) {
  if (!IsTunnelRequest(request)) return 0;
  if (!m_logining) return E_FAIL;
  OnLoginFail(QString::fromUtf8("创建Market通道超时！"), 0);
  return S_OK;
}

HRESULT CStockCenter::OnTimeOut_Rebuild(IBaseData* request) {
  if (!IsTunnelRequest(request)) return 0;
  if (!m_logining) return E_FAIL;
  OnLoginFail(QString::fromUtf8("创建Rebuild通道超时！"), 0);
  return S_OK;
}

HRESULT CStockCenter::OnUpdateReferenceDone(LONG code, IBaseData*) {
  if (!m_logining) return E_FAIL;
  if (code == CallbackResult::Success) {
    // The timer must be stopped before OnLoginSucceed, which starts it again if one of the servers
    // is still initialising. In the reverse order that new timer would be lost.
    m_autoReference->Stop();
    OnLoginSucceed();
  } else {
    OnLoginFail(QString::fromUtf8("UpdateReference失败！"), 0);
  }
  return S_OK;
}

void CStockCenter::OnLoginSucceed() {
  DWORD version = 0;
  if (const ComPtr<IStockReference> reference = FindService<IStockReference>(m_services))
    (void)reference->GetReferenceVer(&version);
  StockLog(u"Stock login 成功！(dwReferenceVer:%d m_bIsDoingInit:%d m_nLoginSuccTimes:%d)\r\n", int(version),
           int(m_doingInit), m_loginSuccTimes);
  ++m_loginSuccTimes;
  // Cleared before the sinks and listeners are called, so they find the login finished.
  m_logining = false;
  (void)m_autoRelogin->Stop();
  // One initialising server is enough to put the whole stock side into that state. The flags must
  // be set before m_doingInit is tested further down.
  GotoStatusOP(true, m_market.tunnelCode == kInitialising || m_rebuild.tunnelCode == kInitialising, true);
  (void)m_rebuildCache.MarkGood(m_rebuild.ip, m_rebuild.port);
  (void)m_marketCache.MarkGood(m_market.ip, m_market.port);
  for (Server* server : {&m_market, &m_rebuild}) {
    // The keeper is reset before its heartbeat starts, with the interval taken from the last reply
    // that carried one.
    server->keeper->Reset();
    (void)server->keeper->StartHeartbeat(server->heartbeatSeconds);
  }
  (void)FindService<IStockMinute>(m_services);
  // The count is 1 only at the first success, so a relogin does not subscribe everything again or
  // register the self-stock event twice.
  if (!m_doingInit && m_loginSuccTimes == 1) ActivateSelfStocks();
  m_loginSinks.Complete(CallbackResult::Success, nullptr);
  // Two separate loops let every listener hear of the success before the first one hears that the
  // login has ended.
  for (IStockLoginEvent* sink : CVecSink<IStockLoginEvent>()) (void)sink->OnLoginSucceeded(0, m_loginSuccTimes);
  for (IStockLoginEvent* sink : CVecSink<IStockLoginEvent>()) (void)sink->OnLoginEnd();
}

// The number is only written to the log; sinks get the prompt and ServerError. Callers must return
// straight after this call, since the login is over.
void CStockCenter::OnLoginFail(const QString& prompt, LONG netResult) {
  StockLog(u"Stock login 失败：(nNetRet:%d,%s)", int(netResult), reinterpret_cast<const char16_t*>(prompt.utf16()));
  StopServers();
  m_logining = false;
  // Goes offline but keeps the initialising flag. The relogin started next is left alone if it
  // already runs, so its delay goes on growing: a first failure waits 5 to 10 s, and a failed
  // timed attempt is followed by a wait of 12.5 to 25 s.
  GotoStatusOP(false, m_doingInit, true);
  (void)m_autoRelogin->Start();
  ComPtr<IBaseData> result;
  if (BaseData::CreateData(result.Put()))
    (void)result->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(prompt));
  // The result object stays empty if it could not be created, and the sinks then learn of the
  // failure without a prompt.
  m_loginSinks.Complete(CallbackResult::ServerError, result.get());
  for (IStockLoginEvent* sink : CVecSink<IStockLoginEvent>()) (void)sink->OnLoginEnd();
}

// Also ends the automatic relogin, so a cancelled login is not retried by the timer. The waiting
// sinks are cancelled, not completed with an error, and the online flag is left to the caller.
HRESULT CStockCenter::CancelLogin() {
  StockLog(u"CancelLogin(m_bLogining:%d)...", int(m_logining));
  if (!m_logining) return E_FAIL;
  (void)m_autoRelogin->Stop();
  StopKeepers();
  m_autoReference->Stop();
  StopServers();
  m_logining = false;
  m_loginSinks.Cancel();
  for (IStockLoginEvent* sink : CVecSink<IStockLoginEvent>()) (void)sink->OnLoginEnd();
  return S_OK;
}

void CStockCenter::DoLogout(bool fireEvent) {
  StockLog(u"Logout(m_bStockOnline:%d)...", int(m_stockOnline));
  if (!m_stockOnline) return;
  (void)m_autoRelogin->Stop();
  StopKeepers();
  m_autoReference->Stop();
  // A relogin can be running while the stock side is still online. It is cancelled here so that
  // its sinks are released and late replies are dropped.
  if (m_logining) (void)CancelLogin();
  StopServers();
  // With fireEvent false the caller has to tell the status listeners itself, as OnConnectionBroken
  // does.
  GotoStatusOP(false, m_doingInit, fireEvent);
}

void CStockCenter::GotoStatusOP(bool online, bool init, bool fireEvent) {
  const bool onlineOld = m_stockOnline;
  const bool initOld = m_doingInit;
  // Both flags are stored before any service or listener is called, so code that asks back from a
  // callback sees the new state.
  m_stockOnline = online;
  m_doingInit = init;
  const bool changed = onlineOld != online || initOld != init;
  StockLog(u"_GotoStatusOP(bChanged:%d bStockOnlineOld:%d bIsDoingInitOld:%d m_bStockOnline:%d m_bIsDoingInit:%d)\r\n",
           int(changed), int(onlineOld), int(initOld), int(online), int(init));
  if (onlineOld && !online) {
    if (const ComPtr<IStockMinute> minute = FindService<IStockMinute>(m_services))
      (void)minute->ClearMinuteUpdateFlags();
  }
  if (!changed) return;
  // Runs on entering the state of being online and initialising, for example from online without
  // initialising, or from offline at a login. An unchanged state has returned above and does not
  // touch the timer.
  if (online && init && (!initOld || !onlineOld)) (void)m_autoReference->Start();
  if (fireEvent) {
    for (IStockStatusEvent* sink : CVecSink<IStockStatusEvent>())
      (void)sink->OnStatusChanged(onlineOld, online, initOld, init);
  }
}

// Subscribes the stocks of all readable folders and the default indexes, then commits them in one
// go. Stocks are subscribed by their index in the reference data, so that data has to be present
// first; a stock it does not know is logged and left out.
void CStockCenter::ActivateSelfStocks() {
  const ComPtr<IStockReference> reference = FindService<IStockReference>(m_services);
  const ComPtr<ISelfStockMgr> selfStocks = FindService<ISelfStockMgr>(m_services);
  const ComPtr<IStockMarket> market = FindService<IStockMarket>(m_services);
  if (!market) return;
  ComPtr<IBaseArray> folders;
  if (selfStocks && SUCCEEDED(selfStocks->GetStockFolderIds(folders.Put())) && folders) {
    for (DWORD folder : BaseData::DwordsOf(folders.get())) {
      ComPtr<IBaseArray> keys;
      if (FAILED(selfStocks->GetFolderStockList(folder, keys.Put()))) continue;
      for (const ComPtr<IBaseData>& key : KeysOf(keys.get())) {
        DWORD index = 0;
        if (IndexOf(reference.get(), key.get(), index)) (void)market->SubscribeStock(index, TRUE);
      }
    }
  }
  for (const IndexKey& indexKey : kDefaultIndexKeys) {
    ComPtr<IBaseData> key;
    DWORD index = 0;
    if (BaseData::CreateData(key.Put())) {
      (void)key->SetDword(u"dwMarketType", indexKey.marketType);
      (void)key->SetStr(u"strStockCode", indexKey.code);
      if (reference) (void)reference->GetStockIndex(key.get(), &index);
    }
    (void)market->SubscribeStock(index, TRUE);
  }
  (void)market->CommitSubscription();
  // Registered after the first full subscription, so that later changes come to OnSelfStockChanged
  // one folder at a time. The result is kept for the destructor.
  m_selfStockEventRegistered = CsCmd::RegisterExtension(uuidof<ISelfStockListEvent>(), nullptr,
                                                        static_cast<ISelfStockListEvent*>(m_events.get()));
}

// The keys name the stocks that changed but not how. The direction is found by comparing them with
// what the folder holds now.
HRESULT CStockCenter::OnSelfStockChanged(DWORD folder, IBaseArray* keys) {
  const ComPtr<IStockReference> reference = FindService<IStockReference>(m_services);
  const ComPtr<ISelfStockMgr> selfStocks = FindService<ISelfStockMgr>(m_services);
  const ComPtr<IStockMarket> market = FindService<IStockMarket>(m_services);
  if (!market) return 0;
  std::set<DWORD> held;
  ComPtr<IBaseArray> current;
  if (selfStocks && SUCCEEDED(selfStocks->GetFolderStockList(folder, current.Put()))) {
    for (const ComPtr<IBaseData>& key : KeysOf(current.get())) {
      DWORD index = 0;
      if (IndexOf(reference.get(), key.get(), index)) held.insert(index);
    }
  }
  for (const ComPtr<IBaseData>& key : KeysOf(keys)) {
    DWORD index = 0;
    // If the folder holds indexes 5 and 9 and the changed keys are 9 and 12, then 9 is subscribed,
    // 12 is unsubscribed and 5 is not touched.
    if (IndexOf(reference.get(), key.get(), index))
      (void)market->SubscribeStock(index, held.count(index) ? TRUE : FALSE);
  }
  (void)market->CommitSubscription();
  return 0;
}

HRESULT CStockCenter::OnReferenceUpdated() {
  m_autoReference->Stop();
  // New reference data ends the initialising state as well, whether or not
  // InternalOnMarketInitFinished has been called.
  if (m_doingInit) GotoStatusOP(m_stockOnline, false, true);
  return 0;
}

HRESULT CStockCenter::OnRecvPush(DWORD subCommand, IBaseData*, IBuffer* body) {
  if (subCommand != kSelfStockChangedPush) return 0;
  ComPtr<IProtocolParseBase> desc;
  ComPtr<IBaseData> decoded;
  // Decoding serves only as a check of the body. The decoded fields are not applied; the whole
  // self-stock list is requested again instead.
  if (FAILED(CPacketFieldCoder::Create<CSelfStockChangedPacket>(desc.Put())) || !desc ||
      FAILED(desc->Decode(body, decoded.Put(), nullptr)) || !decoded)
    return E_FAIL;
  if (const ComPtr<ISelfStockMgr> selfStocks = FindService<ISelfStockMgr>(m_services))
    (void)selfStocks->UpdateAllSelfStock(nullptr);
  return 0;
}

void CStockCenter::OnConnectionBroken(CTunnelKeeper*, BOOL netWorkBroken, BOOL serverKickout) {
  StockLog(u"CStockCenter::OnConnectionBroken(bNetWordBroken:%d,bServerKickout:%d,m_bStockOnline:%d)",
           int(netWorkBroken), int(serverKickout), int(m_stockOnline));
  // After the first report the stock side is offline, so a second one, for instance from the other
  // keeper, has no effect.
  if (!m_stockOnline) return;
  const bool init = m_doingInit;
  // DoLogout stops the automatic relogin, so Start has to come after it. The event is held back
  // until then, and listeners that ask for the next relogin tick get the new one. After a kickout
  // the relogin stays stopped.
  DoLogout(false);
  if (!serverKickout) (void)m_autoRelogin->Start();
  for (IStockStatusEvent* sink : CVecSink<IStockStatusEvent>()) (void)sink->OnStatusChanged(TRUE, FALSE, init, init);
}

void CStockCenter::OnNetReconnected(CTunnelKeeper*) { m_autoRelogin->OnNetReconnected(); }

HRESULT CStockCenter::Send(CTunnelKeeper* keeper, IBaseData* request, IProtocolParseBase* desc, ICSReplySink* sink) {
  // Both keepers share this owner, so the pointer decides which server gets the request. For an
  // unknown keeper nothing is sent and 0 is returned.
  if (keeper == m_market.keeper.get()) return SendToMarket(request, desc, sink);
  if (keeper == m_rebuild.keeper.get()) return SendToRebuild(request, desc, sink);
  return 0;
}

// The processors are stopped but not released, which lets the next ConnectServer attach a channel
// to them.
void CStockCenter::StopServers() {
  StopProcessor(m_market.processor.get());
  StopProcessor(m_rebuild.processor.get());
}

// Needs no null check, because the constructor makes both keepers and they are kept until
// destruction.
void CStockCenter::StopKeepers() {
  for (Server* server : {&m_market, &m_rebuild}) {
    server->keeper->StopHeartbeat();
    server->keeper->StopDiagnosis();
  }
}

}  // namespace stock
