/*
 * Asks a balance server for the server list of one type and tells the waiting sinks how it went. A
 * request starts a processor, sends through the reply adapter and comes back in OnReply or
 * OnTimeOut; these hand over to Finish, which completes the sinks of that type and drops its
 * connection. Callers that ask for a type already on its way join the wait instead of sending
 * again. CServerListMgr stores the answered list for GetServerList, while CMiscSvrListMgr passes
 * the records on to its sinks and reports servers it could not use to the balance list.
 */
#include "services/server_list_mgr.h"

#include "interfaces/im_center.h"
#include "services/server_list_codecs.h"
#include "session/balance_servers.h"
#include "session/server_address_lists.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "shared/text_log.h"

using namespace Qt::StringLiterals;

namespace kernel {

namespace {

constexpr LONG kChannelTcp = 2;

// A null request or a failed read gives the fallback; it is assigned again after a failure so that
// the result does not depend on what the getter left in the variable.
BYTE RequestByte(IBaseData* request, LPCWSTR name, BYTE fallback) {
  BYTE value = fallback;
  if (request && FAILED(request->GetByte(name, &value))) value = fallback;
  return value;
}

// 0xFFFF marks a missing request or field. It equals neither command 21 nor sub-command 0, so the
// checks in the reply and time-out handlers reject it.
WORD RequestWord(IBaseData* request, LPCWSTR name) {
  WORD value = 0xFFFF;
  if (!request || FAILED(request->GetWord(name, &value))) return 0xFFFF;
  return value;
}

void LogMisc(LONG level, const QString& text) { TextLog::Write(level, u"MiscSvrListMgr", text); }

// A new client-server processor to `server`, started; null when it cannot be made or started.
HRESULT StartProcessor(const ServiceSource& services, const BalanceServer& server,
                       ComPtr<IIMCSProcessorForLogin>& processor, bool* startFailed = nullptr) {
  const auto connections = FindService<IIMConnectionMgr>(services);
  if (!connections || FAILED(connections->CreateCSProcessor(processor.Put())) || !processor) return E_FAIL;
  if (FAILED(processor->SetServer(BStr(server.address).get(), server.port, kChannelTcp))) return E_FAIL;
  if (FAILED(processor->Start())) {
    // Set for a failed start only, so the caller can tell it from a processor that could not be
    // made or given its address.
    if (startFailed) *startFailed = true;
    return E_FAIL;
  }
  return S_OK;
}

// The IM centre's balance-server list, held for one call; empty without the centre.
class BalanceList {
 public:
  explicit BalanceList(const ServiceSource& services) {
    if (const auto center = FindService<IIMCenter>(services)) (void)center.As(m_list);
  }
  explicit operator bool() const { return bool(m_list); }
  // Dereferences the list unchecked, so test the object with operator bool first.
  CBalanceSvrIPMgr* operator->() const { return &m_list->BalanceServers(); }

 private:
  ComPtr<IBalanceServerList> m_list;
};

}  // namespace

BYTE OwnNetType(const ServiceSource& services) {
  BYTE netType = 0;
  if (const auto center = FindService<IIMCenter>(services); !center || FAILED(center->GetNetType(&netType))) return 0;
  return netType;
}

// --- CServerListMgr ---------------------------------------------------------------------

CServerListMgr::CServerListMgr()
    : m_adapter(CSReplyAdapter<CServerListMgr>::Make(this, &CServerListMgr::OnReply, &CServerListMgr::OnTimeOut)) {}

// The adapter is reference counted and may outlive the manager, so it is detached before anything
// else goes; a late reply then has no destroyed object to call.
CServerListMgr::~CServerListMgr() {
  m_adapter->Detach();
  m_requests.Clear();
}

// The stored lists are left alone, so GetServerList still answers after a stop.
HRESULT CServerListMgr::OnStop() {
  m_requests.Clear();
  m_connections.clear();
  return S_OK;
}

// E_NOTFOUND means no list has been stored for the type; E_FAIL means the array for the caller
// could not be made. The caller receives an array of its own, filled from the stored one.
HRESULT CServerListMgr::GetServerList(BYTE type, IBaseArray** list) {
  if (!list) return E_INVALIDARG;
  *list = nullptr;
  const auto it = m_lists.find(type);
  if (it == m_lists.end()) return E_NOTFOUND;
  if (!it->second || !BaseData::CreateArray(list)) return E_FAIL;
  it->second->CopyTo(*list);
  return S_OK;
}

// E_PENDING here means the sink has joined the request under way and will be completed with it,
// although FAILED() is true for that code.
HRESULT CServerListMgr::RequestServerList(BYTE type, IKeyedCallbackSink* sink) {
  if (m_requests.IsPending(type)) {
    m_requests.AddSink(type, sink);
    return E_PENDING;
  }
  ComPtr<IBaseData> request;
  if (!CsCmd::MakeCmdData(kServerListCommand, 0, request.Put()) || !request) return E_OUTOFMEMORY;
  request->SetByte(u"ServerType", type);
  request->SetByte(u"ServerNetWorkType", OwnNetType(m_services));
  const HRESULT hr = SendForType(type, request.get());
  if (FAILED(hr)) {
    // SendForType adds the map entry before it has a sender, so a failure at any step has to
    // remove it again.
    m_connections.erase(type);
    return hr;
  }
  // Registered only after a successful send: on failure the caller learns of it from the return
  // value and the type does not stay pending.
  m_requests.AddSink(type, sink);
  return hr;
}

HRESULT CServerListMgr::SendForType(BYTE type, IBaseData* request) {
  // The subscript creates an empty entry for a new type, and the reference lets the code below
  // fill it in place. A sender already held for the type is used again without a new connection.
  ComPtr<ICSSender>& sender = m_connections[type];
  if (!sender) {
    const auto center = FindService<IIMCenter>(m_services);
    if (!center) return E_FAIL;
    BStr address;
    BalanceServer server;
    const HRESULT hr = center->GetBalanceServer(address.Put(), &server.port);
    if (FAILED(hr)) return hr;
    server.address = address.ToQString();
    ComPtr<IIMCSProcessorForLogin> processor;
    if (FAILED(StartProcessor(m_services, server, processor))) return E_FAIL;
    if (FAILED(ComPtr<IIMCSProcessorForLogin>(processor).As(sender)) || !sender) return E_FAIL;
  }
  request->SetBool(u"bCsCmdNoCyrpt", 1);
  return CSRequest::SendVia<CServerListCodec>(sender.get(), request, m_adapter.get());
}

HRESULT CServerListMgr::RemoveSink(IKeyedCallbackSink* sink) {
  m_requests.RemoveSinkEverywhere(sink);
  return S_OK;
}

// A reply to another command is an error, and one to another sub-command is ignored without
// completing a sink.
HRESULT CServerListMgr::OnReply(IBaseData* reply, IBaseData* request) {
  if (RequestWord(request, u"wCsCmdNo:") != kServerListCommand) return E_FAIL;
  if (RequestWord(request, u"wSubCmdNo:") != 0) return S_OK;
  const BYTE type = RequestByte(request, u"ServerType", 0);
  DWORD retCode = 0xFFFFFFFF;
  // A missing reply or code becomes 0xFFFFFFFF and so takes the server-error branch below. Past
  // that branch the code was read as 0, which proves that the reply is not null.
  if (!reply || FAILED(reply->GetDword(u"dwRetCode", &retCode))) retCode = 0xFFFFFFFF;
  ComPtr<IBaseData> result;
  if (BaseData::CreateData(result.Put())) result->SetDword(u"@CallbackResult_dwRetCode", retCode);
  if (retCode != 0) {
    if (result) BaseData::CopyValue(reply, result.get(), u"strRetMsg", u"@CallbackResult_strFailPrompt");
    Finish(CallbackResult::ServerError, type, result.get());
    return S_OK;
  }
  ComPtr<IBaseArray> records;
  ComPtr<IBaseArray> list;
  if (FAILED(reply->GetArray(u"arrResult", records.Put())) || !records || !BaseData::CreateArray(list.Put())) {
    // An answer without its list keeps the old one; the waiting callers still hear about it.
    Finish(CallbackResult::Failed, type, result.get());
    return E_UNEXPECTED;
  }
  UINT count = 0;
  (void)records->GetCount(&count);
  // An unreadable source record is skipped, so the stored list can be shorter than the answer.
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> source, record;
    if (FAILED(records->GetData(i, source.Put())) || !source) continue;
    if (FAILED(list->CreateData(record.Put())) || !record) continue;
    BaseData::CopyValue(source.get(), record.get(), u"cNetType", u"cNetType");
    // The key changes case on the way: "dwServerIP" in the reply becomes "dwServerIp" in the
    // stored record. Readers of the list depend on the second spelling.
    BaseData::CopyValue(source.get(), record.get(), u"dwServerIP", u"dwServerIp");
    BaseData::CopyValue(source.get(), record.get(), u"wServerPort", u"wServerPort");
    BaseData::CopyValue(source.get(), record.get(), u"wServerNetWorkType", u"wServerNetWorkType");
  }
  // Each answer replaces the list: servers the balance server no longer names are dropped.
  m_lists[type] = list;
  // The list is stored first because Finish gives the sinks no data; they have to fetch it with
  // GetServerList.
  Finish(CallbackResult::Success, type, result.get());
  return S_OK;
}

HRESULT CServerListMgr::OnTimeOut(IBaseData* request) {
  if (RequestWord(request, u"wCsCmdNo:") != kServerListCommand) return E_FAIL;
  if (RequestWord(request, u"wSubCmdNo:") != 0) return S_OK;
  Finish(CallbackResult::TimeOut, RequestByte(request, u"ServerType", 0), nullptr);
  return S_OK;
}

// The type is logged in hexadecimal, so type 10 appears as 0xa. The data goes to the log only, and
// the sinks receive the code and the type.
void CServerListMgr::Finish(LONG code, BYTE type, IBaseData* data) {
  CSReply::LogCallbackResult(code, u"CCCSNPLog", u"取均衡\t0x%1\t"_s.arg(type, 0, 16), data);
  m_requests.CompleteKey(code, type, nullptr);
  m_connections.erase(type);
}

// --- CMiscSvrListMgr ------------------------------------------------------------------------

CMiscSvrListMgr::CMiscSvrListMgr()
    : m_adapter(CSReplyAdapter<CMiscSvrListMgr>::Make(this, &CMiscSvrListMgr::OnReply, &CMiscSvrListMgr::OnTimeOut)) {}

CMiscSvrListMgr::~CMiscSvrListMgr() {
  m_adapter->Detach();
  m_requests.Clear();
}

// Succeeds without the IM centre too; RequestMiscSvrList calls LoadOnce again before it picks a
// server.
HRESULT CMiscSvrListMgr::OnStart() {
  if (const BalanceList list{m_services}) list->LoadOnce();
  return S_OK;
}

HRESULT CMiscSvrListMgr::OnStop() {
  m_requests.Clear();
  m_processors.clear();
  return S_OK;
}

// Joining a pending request returns S_OK here, unlike the E_PENDING of CServerListMgr. Otherwise
// the steps are: pick a server, start a processor, build the request, send it, and register the
// sink last, so that a request that failed leaves no sink waiting.
HRESULT CMiscSvrListMgr::RequestMiscSvrList(BYTE type, IKeyedCallbackSink* sink) {
  if (m_requests.IsPending(type)) {
    m_requests.AddSink(type, sink);
    return S_OK;
  }
  if (!FindService<IIMConnectionMgr>(m_services)) return E_FAIL;
  m_processors.erase(type);
  const BalanceList balanceServers{m_services};
  BalanceServer server;
  if (balanceServers) {
    balanceServers->LoadOnce();
    (void)balanceServers->GetBalanceServer(server.address, server.port);
  }
  ComPtr<IIMCSProcessorForLogin> processor;
  bool startFailed = false;
  if (FAILED(StartProcessor(m_services, server, processor, &startFailed))) {
    if (startFailed) {
      LogMisc(2, u"RequestMiscSvrList Start failed(cType:%1,%2:%3)"_s.arg(QString::number(type), server.address,
                                                                          QString::number(server.port)));
      // Only a failed start counts against the server. The other failures happen before the
      // processor is started, so they say nothing about the server.
      if (balanceServers) balanceServers->OnConnFailIP(server.address, server.port);
    } else {
      LogMisc(2, u"RequestMiscSvrList SetServerInfo failed(cType:%1,%2:%3)"_s.arg(QString::number(type), server.address,
                                                                                  QString::number(server.port)));
    }
    return E_FAIL;
  }
  ComPtr<IBaseData> request;
  ComPtr<ICSSender> sender;
  if (!CsCmd::MakeCmdData(kServerListCommand, 0, request.Put()) || !request || FAILED(processor.As(sender)))
    return E_FAIL;
  request->SetBool(u"bCsCmdNoCyrpt", 1);
  request->SetByte(u"cType", type);
  request->SetByte(u"cNetWorkType", OwnNetType(m_services));
  // The map keeps the processor alive after this method returns, until Finish or OnStop lets it
  // go; a failed send removes it at once.
  m_processors[type] = processor;
  if (FAILED(CSRequest::SendVia<CMiscServerListCodec>(sender.get(), request.get(), m_adapter.get()))) {
    LogMisc(2, u"RequestMiscSvrList SendData failed(cType:%1,%2:%3)"_s.arg(QString::number(type), server.address,
                                                                           QString::number(server.port)));
    if (balanceServers) balanceServers->OnConnFailIP(server.address, server.port);
    m_processors.erase(type);
    return E_FAIL;
  }
  m_requests.AddSink(type, sink);
  return S_OK;
}

// A null reply finishes as Failed. A reply without a readable "dwRetCode" is taken as code 0,
// hence as success, whereas CServerListMgr takes it as a server error.
HRESULT CMiscSvrListMgr::OnReply(IBaseData* reply, IBaseData* request) {
  if (RequestWord(request, u"wCsCmdNo:") != kServerListCommand) {
    TextLog::Assert(u"Unhandled Case!"_s);
    return E_FAIL;
  }
  if (!reply) {
    Finish(CallbackResult::Failed, nullptr, request);
    return S_OK;
  }
  DWORD retCode = 0;
  if (FAILED(reply->GetDword(u"dwRetCode", &retCode))) retCode = 0;
  ComPtr<IBaseData> result;
  (void)BaseData::CreateData(result.Put());
  if (retCode != 0) {
    if (result) BaseData::CopyValue(reply, result.get(), u"strRetMsg", u"@CallbackResult_strFailPrompt");
    Finish(CallbackResult::ServerError, result.get(), request);
    return S_OK;
  }
  // The array goes on under its own name and its records are not renamed, so sinks read the names
  // of the misc form, such as "SERVER_IP".
  if (result) BaseData::CopyValue(reply, result.get(), u"arrServerInfo", u"arrServerInfo");
  Finish(CallbackResult::Success, result.get(), request);
  return S_OK;
}

HRESULT CMiscSvrListMgr::OnTimeOut(IBaseData* request) {
  if (RequestWord(request, u"wCsCmdNo:") != kServerListCommand) {
    TextLog::Assert(u"Unhandled Case!"_s);
    return E_FAIL;
  }
  Finish(CallbackResult::TimeOut, nullptr, request);
  return S_OK;
}

// The type is taken from the request, since the reply does not carry it; an unreadable one counts
// as type 0. The data is handed to the sinks because this manager stores no list for them to
// fetch.
void CMiscSvrListMgr::Finish(LONG code, IBaseData* data, IBaseData* request) {
  const BYTE type = RequestByte(request, u"cType", 0);
  if (code == CallbackResult::Success)
    LogMisc(3, u"Callback_GetMiscSvrList succeed(cType:%1,%2)"_s.arg(type).arg(code));
  else
    LogMisc(2, u"Callback_GetMiscSvrList failed(cType:%1,%2)"_s.arg(type).arg(code));
  m_requests.CompleteKey(code, type, data);
  m_processors.erase(type);
}

}  // namespace kernel
