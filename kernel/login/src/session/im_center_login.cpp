/*
 * Signs the user in with up to three commands in turn: ask a balance server for session servers,
 * pre-login on one of these, then log in over that same connection. Each step sends one request
 * and returns; OnReply or OnTimeOut later checks that the request is still the pending one and
 * hands over to the handler that starts the next step. A failed first step only falls back to
 * stored servers, a failed pre-login moves to the next address, and a failed login ends the
 * sign-in. The sign-in ends in Succeed, ReportFailure or CancelLogin, which clear m_bLogining
 * before telling the waiting sinks and the event sinks.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

#include "common/time_util.h"
#include "common/timer.h"
#include "im_api.h"
#include "im_center_impl.h"
#include "interfaces/account_list.h"
#include "interfaces/auto_upgrade.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/channel.h"
#include "interfaces/contact_account.h"
#include "interfaces/contact_status.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/info_storage.h"
#include "interfaces/msg_storage.h"
#include "interfaces/net_env.h"
#include "interfaces/service_ticket.h"
#include "interfaces/storage_registry.h"
#include "kernel/version.h"
#include "login_codecs.h"
#include "network/net_helper.h"
#include "port/messages.h"
#include "port/module.h"
#include "session_events.h"
#include "session_log.h"
#include "session_timings.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "shared/misc_util.h"
#include "storage/config.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace {

// The command numbers both build a request and pick the handler for its reply or timeout.
constexpr WORD kSelectServer = 1;
constexpr WORD kPreLogin = 2;
constexpr WORD kLoginCommand = 3;

// Upgrade orders of the balance and session servers that the sign-in acts on.
constexpr DWORD kUpgradeRequired = 1;
constexpr DWORD kUpgradeInBackground = 4;

const QString kNoServerText = u"很抱歉，您当前无法登录，请您检查网络设置后再次尝试！"_s;

// Gives 0 for a null request or one without the field; 0 matches no command, so the switches in
// OnReply and OnTimeOut fall to their default.
WORD CommandOf(IBaseData* request) {
  WORD command = 0;
  if (!request || FAILED(request->GetWord(u"wCsCmdNo:", &command))) return 0;
  return command;
}

// A missing reply or field counts as 0xFFFFFFFF, so callers that test for 0 take it as a failure.
// The code is set again after a failed read in case the read changed it.
DWORD ReturnCode(IBaseData* reply) {
  DWORD code = DWORD(-1);
  if (!reply || FAILED(reply->GetDword(u"dwRetCode", &code))) code = DWORD(-1);
  return code;
}

// The history database's key: the base text with its last characters replaced by the Uin
// in upper-case hexadecimal.
QString HistoryKey(DWORD uin) {
  QString base = DOR::LoadStringW(u"HISTORY_DB_KEY_TEXT"_s);
  // The arithmetic below relies on a base of exactly 36 characters, so a text of another length is
  // replaced.
  if (base.size() != 36) base = u"5A3C9E21-7B4D-4F6A-8C2E-D19B0F7A6E35"_s;
  // Uin 10001 is 2711 in hexadecimal: the first 32 characters of the base stay and these 4 follow,
  // 36 in total. A DWORD has at most 8 hexadecimal digits, so right(12) cuts nothing off.
  const QString hex = QString::number(uin, 16).toUpper().right(12);
  return base.left(36 - hex.size()) + hex;
}

// The account's message history. `afterSignOut`: only a history that a sign-out closes
// (IMsgStorageInternal) is opened again; opening an open one does nothing.
void OpenHistory(DWORD uin, bool afterSignOut = false) {
  ComPtr<IMsgStorage> history;
  ComPtr<IMsgStorageInternal> closable;
  if (CsCmd::GetService(history.put()) && history && (!afterSignOut || SUCCEEDED(history.as(closable)))) {
    // The path goes through the UserDataRoot: view, so PrepareUserFolders must have mapped it to
    // this user before the history is opened.
    BStr path(StorageBase::File::ConvertToPureFile(u"UserDataRoot:history.db"_s));
    BStr key(HistoryKey(uin));
    (void)history->Open(path.get(), key.get());
  }
}

// Takes the configured folder first, then the platform's location, and the program folder when
// both are empty.
QString FolderOrProgram(const QString& configured, QStandardPaths::StandardLocation location) {
  QString folder = configured.isEmpty() ? QStandardPaths::writableLocation(location) : configured;
  if (folder.isEmpty()) folder = port::programFolder();
  return folder;
}

}  // namespace

// ---- entry points ----

class CIMCenter::CallScope {
 public:
  // The depth makes Fail hold its report while a Login or Relogin call is on the stack.
  explicit CallScope(CIMCenter& centre) : m_centre(centre) { ++m_centre.m_callDepth; }
  ~CallScope() {
    // A nested call, made for example by a sink while Login runs, takes the depth from 2 to 1 and
    // leaves the held failure to the outer scope.
    if (--m_centre.m_callDepth > 0 || !m_centre.m_heldFailure) return;
    // Without the message queue the failure is told at once, still after the sink joined.
    if (!Timer::PostCall(m_centre.PostTarget(), kHeldFailureCall)) m_centre.OnHeldFailurePosted();
  }
  // A copy would lower the depth twice for one increase.
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  CIMCenter& m_centre;
};

HRESULT CIMCenter::Login(BSTR account, const BYTE* digest, WORD status, WORD subStatus, BOOL offline,
                         ISinkHelper* sink) {
  // Refused before the scope and the sinks are touched, so the running sign-in is not disturbed.
  if (m_bLogining) return E_FAIL;
  CallScope scope(*this);
  if (m_loginSinks.IsBusy()) {
    // The caller only joins the sinks already waiting; its account, digest and status are not
    // stored.
    m_loginSinks.Add(sink);
    return S_OK;
  }
  m_bsAccount_Login = toQString(account);
  // Exactly 16 bytes are read from a digest that is not null; a null one leaves the stored data
  // with length 0.
  m_spLoginData.SetData(digest, digest ? 16 : 0);
  // For 0 and 255 the status of the previous Login stays in force, or the initial 1 when there was
  // none.
  if (status != 0 && status != 255)
    m_wStatus_Login = status;
  else
    SessionLog::Assert(u"Login的时候状态是离线？！"_s);
  m_wSubStatus_Login = subStatus;
  m_loginSinks.Add(sink);
  // An offline login is not implemented: it fails here without starting anything.
  const HRESULT hr = offline ? E_NOTIMPL : Start(false);
  // The caller learns of a refused start from the return code, so the sinks are cleared rather
  // than completed.
  if (FAILED(hr)) m_loginSinks.Reset();
  return hr;
}

HRESULT CIMCenter::Relogin(ISinkHelper* sink) {
  SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"CIMCenter::Relogin(m_nLoginSuccTimes=%d)", m_nLoginSuccTimes);
  // Relogin reuses the account and digest stored by Login, and does so only after they have worked
  // at least once.
  if (m_nLoginSuccTimes == 0) return E_FAIL;
  CallScope scope(*this);
  // Forced, so that the account already running does not stop it. A failure inside Start is held
  // by the scope, which is why the sink can join on the next line and still hear of it.
  if (!m_loginSinks.IsBusy() && FAILED(Start(true))) return E_FAIL;
  m_loginSinks.Add(sink);
  return S_OK;
}

HRESULT CIMCenter::CancelLogin() {
  if (!m_bLogining) return E_FAIL;
  // Cleared before the teardown, so that a late reply fails IsCurrent and a late detection result
  // returns early.
  m_bLogining = false;
  // Both the held failure and its posted call go; otherwise a cancelled sign-in could be reported
  // a second time as failed.
  m_heldFailure.reset();
  (void)Timer::CancelPostCall(PostTarget(), kHeldFailureCall);
  DropSignInWork();
  m_loginSinks.Complete(CallbackResult::Cancelled, nullptr);
  ForEachEventSink<IIMLoginEventSink>([](IIMLoginEventSink* s) { (void)s->OnLoginEnd(); });
  return S_OK;
}

// Returns an error only when the sign-in never began. Once m_bLogining is set the result is S_OK,
// and the outcome, even an immediate failure, comes through the sinks. `force` lets a sign-in go
// on although the account is reported as running.
HRESULT CIMCenter::Start(bool force) {
  if (m_bLogining) return E_FAIL;
  ComPtr<IIMAPIHost> host;
  if (CsCmd::GetService(host.put()) && host) {
    BOOL exists = 0;
    LONG count = 0;
    BStr account(m_bsAccount_Login);
    if (SUCCEEDED(host->IsAccountRunning(account.get(), 0, &exists, &count)) && exists && !force)
      return E_ACCOUNT_RUNNING;
  }
  // The push receiver binds itself to the session processor when it is first made.
  ComPtr<ICSReceiver> receiver;
  (void)CsCmd::GetService(receiver.put());

  m_bOfflineUse = false;
  // Set before anything is sent, since IsCurrent and the held failure count only while a sign-in
  // runs.
  m_bLogining = true;
  CBalanceSvrIPMgr::Instance().LoadOnce();
  (void)m_sessionServers.Reset();
  // Addresses left from an earlier sign-in must not be used; with the list empty, a failed first
  // step makes SendPreLogin turn to m_sessionServers.
  m_listSessionSvrIP.clear();
  ForEachEventSink<IIMLoginEventSink>([](IIMLoginEventSink* s) { (void)s->OnLoginStart(); });
  if (FAILED(SendSelectServer())) {
    // Nothing could even be prepared: the sign-in ends with a failure, so that the next one
    // can start.
    Fail(ImLoginFailure::kNoSessionServer, u"GetSessionSvrIP都失败了！"_s);
  }
  return S_OK;
}

// ---- sending ----

bool CIMCenter::NewProcessor() {
  // Forgetting the request along with its processor makes a late answer from the old connection
  // fail IsCurrent.
  m_pendingRequest.reset();
  m_spLoginProcessor.reset();
  ComPtr<IIMConnectionMgr> connections;
  if (!CsCmd::GetService(connections.put()) || !connections) return false;
  return SUCCEEDED(connections->CreateCSProcessor(m_spLoginProcessor.put())) && m_spLoginProcessor;
}

// A timing that is not set leaves the request without that field being touched here.
void CIMCenter::ApplyRetryTimings(IBaseData* request) const {
  if (Timings().loginRetryLimit) request->SetByte(u"CS_cRetryLimit", *Timings().loginRetryLimit);
  if (Timings().loginRetryIntervalSec) request->SetDword(u"CS_dwRetryInterval", *Timings().loginRetryIntervalSec);
}

// Sends over the current processor with the given codec and makes the request the pending one.
// Needs a processor that NewProcessor made and that has been started.
template <typename Codec>
HRESULT CIMCenter::Send(IBaseData* request) {
  ComPtr<ICSSender> sender;
  if (!m_spLoginProcessor || FAILED(m_spLoginProcessor.as(sender)) || !sender) return E_FAIL;
  ApplyRetryTimings(request);
  // Recorded before sending, so that an answer arriving during the send is already recognised; a
  // failed send takes it back.
  m_pendingRequest = request;
  const HRESULT hr = CSRequest::SendVia<Codec>(sender.get(), request, m_replyAdapter.get());
  if (FAILED(hr)) m_pendingRequest.reset();
  return hr;
}

// Compares the object, not the command number, so an answer to an earlier request of the same
// command is ignored. The pending pointer holds a reference, which keeps the address from being
// reused by another request.
bool CIMCenter::IsCurrent(IBaseData* request) const {
  return m_bLogining && request && request == m_pendingRequest.get();
}

// Fails only when the processor or the request cannot be made, which Start turns into a failed
// sign-in. A connection or send error returns S_OK, because OnSelectServerFailed has already moved
// on to the pre-login.
HRESULT CIMCenter::SendSelectServer() {
  if (!NewProcessor()) return E_FAIL;
  (void)CBalanceSvrIPMgr::Instance().GetBalanceServer(m_strBalanceSvrIP, m_wBalanceSvrPort);
  BStr address(m_strBalanceSvrIP);
  if (FAILED(m_spLoginProcessor->SetServer(address.get(), m_wBalanceSvrPort, kConnectTcp)) ||
      FAILED(m_spLoginProcessor->Start())) {
    OnSelectServerFailed(QString());
    return S_OK;
  }
  ComPtr<IBaseData> request;
  if (!CsCmd::MakeCmdData(kSelectServer, 0, request.put()) || !request) return E_FAIL;
  // Unlike the pre-login and the login, this command gets no body key and goes with bCsCmdNoCyrpt
  // set.
  request->SetBool(u"bCsCmdNoCyrpt", TRUE);
  if (FAILED(Send<CCSSelectServerCodec>(request.get()))) OnSelectServerFailed(QString());
  return S_OK;
}

// Gives 0 when the settings service is absent or yields nothing; OnSelectServerReply takes 0 as
// the need to run a detection.
BYTE CIMCenter::StoredNetType() const {
  BYTE type = 0;
  ComPtr<IHomedeckSetting> settings;
  if (CsCmd::GetService(settings.put()) && settings) (void)settings->GetNetOperatorsType(&type);
  return type;
}

void CIMCenter::OnSelectServerFailed(const QString& text) {
  (void)CBalanceSvrIPMgr::Instance().OnConnFailIP(m_strBalanceSvrIP, m_wBalanceSvrPort);
  SessionLog::Write(SessionLog::kNormal, u"IMLogin",
                    u"_Step1CBUnSuccOP,第一步登录失败(%s)!直接走第二步,尝试取本地历史列表去登录！\r\n",
                    SessionLog::Arg(text));
  m_cNetType = StoredNetType();
  SessionLog::Write(SessionLog::kNormal, u"NetDetectLog",
                    u"_Step1CBUnSuccOP,第一步登录失败!获取本地存储的 [网络属性: (%d)]\n", int(m_cNetType));
  // Losing the balance server does not end the sign-in. The address list is still empty from
  // Start, so the pre-login takes a server from m_sessionServers.
  SendPreLogin();
}

void CIMCenter::OnSelectServerReply(IBaseData* reply) {
  // A refusal is handled like a broken connection: the server is marked as failed and the sign-in
  // goes on with stored servers.
  if (ReturnCode(reply) != 0) {
    QString message;
    (void)BaseData::GetStr(reply, u"strRetMsg", message);
    OnSelectServerFailed(message);
    return;
  }
  (void)CBalanceSvrIPMgr::Instance().OnSuccIP(m_strBalanceSvrIP, m_wBalanceSvrPort);
  BYTE flag = 0;
  QString url;
  if (FAILED(reply->GetByte(u"upgrade_flag", &flag))) flag = 0;
  (void)BaseData::GetStr(reply, u"upgrade_url", url);
  if (UpgradeAnswer(flag, url)) {
    Fail(ImLoginFailure::kUpgradeQuit, u"升级需要返回1！"_s);
    return;
  }
  ComPtr<IBaseArray> servers;
  // A reply without the array is not an error here; null goes to ReadServerRecords instead.
  if (FAILED(reply->GetArray(u"SERVER_NUM", servers.put()))) servers.reset();
  const std::vector<SessionServerRecord> records = ReadServerRecords(servers.get());
  m_listSessionSvrIP.clear();

  m_cNetType = StoredNetType();
  // A net type known from an earlier sign-in saves the detection, and the servers are ordered
  // without a best address.
  if (m_cNetType != 0) {
    SessionLog::Write(SessionLog::kNormal, u"NetDetectLog", u"[网络检测结果: %s(%d)]\n",
                      SessionLog::Arg(NetTypeName(m_cNetType)), int(m_cNetType));
    ContinueAfterDetection(records, {});
    return;
  }
  // The detection runs on its own thread; the sign-in goes on when its result is back.
  // The detector drops the result when the centre goes first, so `this` is safe here.
  m_detector.SetLimits({Timings().detectConnectTimeoutMs, Timings().detectEchoTimeoutMs});
  // The records are captured by value, because the local vector is gone when the result arrives.
  const bool started = m_detector.Detect(records, [this, records](const NetDetectResult& best) {
    // Holds the centre for the whole callback, since a sink told of a failure further on may
    // release the last outside reference.
    ComPtr<CIMCenter> self(this);
    // NOLINTNEXTLINE(clang-analyzer-core.NullDereference): the hold's null check makes the analyser doubt `this`
    if (!m_bLogining) return;
    // Types other than 1 and 2 become 1, so a detected 0 or 5 is stored as 1. Storing it lets the
    // next sign-in skip the detection.
    BYTE type = best.netType == 1 || best.netType == 2 ? best.netType : 1;
    self->m_cNetType = type;
    ComPtr<IHomedeckSetting> settings;
    if (CsCmd::GetService(settings.put()) && settings) (void)settings->SetNetOperatorsType(type);
    self->ContinueAfterDetection(records, best);
  });
  // The type 1 assumed here is not written to the settings, so the next sign-in can try to detect
  // again.
  if (!started) {
    m_cNetType = 1;
    ContinueAfterDetection(records, {});
  }
}

void CIMCenter::ContinueAfterDetection(const std::vector<SessionServerRecord>& records, const NetDetectResult& best) {
  m_listSessionSvrIP = OrderSessionServers(m_cNetType, best.ip, best.port, records);
  // SendPreLogin takes addresses off the working list; this copy stays whole for the failure log.
  m_listSessionSvrIPDump = m_listSessionSvrIP;
  SendPreLogin();
}

void CIMCenter::SendPreLogin() {
  if (!NewProcessor()) {
    Fail(ImLoginFailure::kNoSessionServer, u"GetSessionSvrIP都失败了！"_s);
    return;
  }
  // The address is removed as it is taken, so each retry moves to the next one and the calls
  // between here and OnPreLoginFailed end with the list. Three addresses give at most three tries.
  if (!m_listSessionSvrIP.empty()) {
    m_strSessionSvrIP = m_listSessionSvrIP.front().address;
    m_wSessionSvrPort = m_listSessionSvrIP.front().port;
    m_listSessionSvrIP.erase(m_listSessionSvrIP.begin());
  } else if (!m_sessionServers.TakeServer(m_strSessionSvrIP, m_wSessionSvrPort)) {
    SessionLog::Assert(u"GetSessionSvrIP都失败了！"_s);
    Fail(ImLoginFailure::kNoSessionServer, u"GetSessionSvrIP都失败了！"_s);
    return;
  }
  BStr address(m_strSessionSvrIP);
  if (FAILED(m_spLoginProcessor->SetServer(address.get(), m_wSessionSvrPort, kConnectTcp)) ||
      FAILED(m_spLoginProcessor->Start())) {
    OnPreLoginFailed();
    return;
  }
  ComPtr<IBaseData> request;
  ComPtr<IBaseData> options;
  if (!CsCmd::MakeCmdData(kPreLogin, 0, request.put()) || !request || !BaseData::CreateData(options.put())) {
    OnPreLoginFailed();
    return;
  }
  CBuffer key;
  // The key stays on this side, in the request and in the processor's options, while the offsets
  // returned by the draw go into dwToUin. Both places must get the same key.
  const DWORD offsets = LoginKeys::DrawBodyKey(key);
  request->SetMem(u"bufCsCmdCryptKey", key.GetBuffer());
  request->SetDword(u"dwToUin", offsets);
  request->SetDword(u"client_ver", Version::GetBuildNumber());
  CBuffer hash;
  (void)MiscUtil::HashProgramFile(hash);
  request->SetMem(u"client_exe_hash", hash.GetBuffer());
  // The Uin is 0 before the first successful login; a later sign-in starts with the one from the
  // last login reply.
  options->SetDword(u"dwUin", m_dwUin);
  options->SetMem(u"buf16SessionKey", key.GetBuffer());
  options->SetByte(u"cMainVer", Version::GetMainVersion());
  options->SetByte(u"cSubVer", Version::GetSubVersion());
  (void)m_spLoginProcessor->SetOption(options.get());
  if (FAILED(Send<CCSPreLoginCodec>(request.get()))) OnPreLoginFailed();
}

void CIMCenter::OnPreLoginFailed() {
  // The end of the list ends the sign-in. A server from m_sessionServers is therefore tried only
  // when the list was empty to begin with, and only once.
  if (!m_listSessionSvrIP.empty()) {
    SendPreLogin();
    return;
  }
  SessionLog::Assert(kNoServerText);
  Fail(ImLoginFailure::kNoSessionServer, kNoServerText + u"\n(错误码:0x00000003)"_s);
}

void CIMCenter::OnPreLoginReply(IBaseData* reply) {
  // A refusal by one server counts as a failed connection, so the next address gets its turn.
  if (ReturnCode(reply) != 0) {
    OnPreLoginFailed();
    return;
  }
  BYTE flag = 0;
  QString url;
  if (FAILED(reply->GetByte(u"upgrade_flag", &flag))) flag = 0;
  (void)BaseData::GetStr(reply, u"upgrade_url", url);
  if (UpgradeAnswer(flag, url)) {
    Fail(ImLoginFailure::kUpgradeQuit, u"升级需要返回！"_s);
    return;
  }
  QString code;
  (void)BaseData::GetStr(reply, u"dynamic_code", code);
  (void)BaseData::TextToBuffer(code, FALSE, m_bufDynamicCode);
  // Without a code the buffer must be empty, or the code of an earlier sign-in would get into the
  // ticket.
  if (code.isEmpty()) m_bufDynamicCode.Release();
  SendLogin();
}

void CIMCenter::SendLogin() {
  // The ticket: MD5 of the digest's lower-case hexadecimal text followed by the dynamic code.
  QByteArray source = m_spLoginData.ToByteArray().toHex();
  // The order matters for the hash. A 16-byte digest gives 32 characters; with a 4-byte code MD5
  // runs over 36 bytes, and the ticket is 32 hexadecimal characters.
  source += m_bufDynamicCode.ToByteArray();
  m_bsTicket = QString::fromLatin1(QCryptographicHash::hash(source, QCryptographicHash::Md5).toHex());
  ComPtr<IServiceTicketMgr> tickets;
  if (CsCmd::GetService(tickets.put()) && tickets) {
    CBuffer ticket(m_bsTicket.toLatin1().constData(), DWORD(m_bsTicket.size()));
    (void)tickets->SetTicketData(ticket.GetBuffer());
  }

  ComPtr<IBaseData> request;
  ComPtr<IBaseData> options;
  // No new processor is made: the login goes over the connection whose pre-login was accepted and
  // which belongs to the dynamic code.
  if (!CsCmd::MakeCmdData(kLoginCommand, 0, request.put()) || !request || !BaseData::CreateData(options.put())) {
    Fail(ImLoginFailure::kSendFailed, u"登录发包失败！"_s);
    return;
  }
  CBuffer key;
  // The login draws its own key, which replaces that of the pre-login in the processor's options
  // before the request is sent.
  const DWORD offsets = LoginKeys::DrawBodyKey(key);
  request->SetMem(u"bufCsCmdCryptKey", key.GetBuffer());
  request->SetDword(u"dwToUin", offsets);
  request->SetStr(u"account", BaseData::Wide(m_bsAccount_Login));
  request->SetStr(u"ticket", BaseData::Wide(m_bsTicket));
  request->SetByte(u"status", BYTE(m_wStatus_Login));
  // Stays 0 when the local address cannot be found; the login is sent all the same.
  DWORD localIp = 0;
  (void)UtilNetWorkHelper::GetLocalIP(&localIp, 0);
  request->SetDword(u"client_ip", localIp);
  request->SetWord(u"client_udp_port", 0);
  options->SetDword(u"dwUin", m_dwUin);
  options->SetMem(u"buf16SessionKey", key.GetBuffer());
  (void)m_spLoginProcessor->SetOption(options.get());
  if (FAILED(Send<CCSLoginCodec>(request.get()))) Fail(ImLoginFailure::kSendFailed, u"登录发包失败！"_s);
}

void CIMCenter::OnLoginReply(IBaseData* reply) {
  const DWORD code = ReturnCode(reply);
  if (code != 0) {
    QString message;
    (void)BaseData::GetStr(reply, u"strRetMsg", message);
    // The server's own code travels with the failure and reaches the sinks as ServerRetCode.
    Fail(ImLoginFailure::kRefused, message, code);
    return;
  }
  // These members outlive a sign-in, so a missing field is set to 0 rather than left with the
  // value of the previous login.
  if (FAILED(reply->GetDword(u"UIN", &m_dwUin))) m_dwUin = 0;
  if (FAILED(reply->GetDword(u"server_time", &m_dwServerTime))) m_dwServerTime = 0;
  if (FAILED(reply->GetDword(u"flag", &m_dwLoginFlag))) m_dwLoginFlag = 0;
  (void)BaseData::GetMem(reply, u"enc_sig", m_spEncSig);
  DWORD clientIp = 0;
  if (FAILED(reply->GetDword(u"client_ip", &clientIp))) clientIp = 0;
  // Kept as text; BindUserStores turns it back into a number for the network environment.
  m_strClientIp_Net = UtilNetWorkHelper::IPToString(clientIp);
  if (FAILED(reply->GetWord(u"client_port", &m_wClientPort_Net))) m_wClientPort_Net = 0;

  // The login connection becomes the session's, under the session key.
  ComPtr<ICSSender> session;
  ComPtr<IIMCSProcessorForLogin> sessionProcessor;
  ComPtr<IIMChannel> channel;
  ComPtr<IBaseData> options;
  // The channel is taken out of the login processor only once the session processor is there to
  // receive it.
  if (CsCmd::GetService(session.put()) && session && SUCCEEDED(session.as(sessionProcessor)) && sessionProcessor &&
      SUCCEEDED(m_spLoginProcessor->DetachChannel(channel.put())) && channel) {
    (void)sessionProcessor->AttachChannel(channel.get());
    if (BaseData::CreateData(options.put())) {
      options->SetDword(u"dwUin", m_dwUin);
      // From here the connection uses enc_sig of the reply in place of the body key drawn for the
      // login.
      options->SetMem(u"buf16SessionKey", m_spEncSig.GetBuffer());
      (void)sessionProcessor->SetOption(options.get());
    }
    ComPtr<ICSReceiver> receiver;
    ComPtr<ISessionPushConnection> pushes;
    // The push receiver hears of the connection after the channel is attached and its key is set.
    if (CsCmd::GetService(receiver.put()) && receiver && SUCCEEDED(receiver.as(pushes)) && pushes)
      (void)pushes->OnNewConnection();
  }
  (void)m_sessionServers.OnSessionSucc(m_strSessionSvrIP, m_wSessionSvrPort);
  // Comes last, because Succeed starts the keep-alive and the list updates once the session has
  // been handed its channel.
  Succeed();
}

// ---- replies ----

HRESULT CIMCenter::OnReply(IBaseData* reply, IBaseData* request) {
  // Answers to abandoned requests are dropped quietly, and S_OK is returned for them too.
  if (!IsCurrent(request) || !reply) return S_OK;
  // Cleared before the handler runs, since the handler may send the next request; clearing
  // afterwards would wipe that one.
  m_pendingRequest.reset();
  // Keeps the centre alive until the handler returns, even if a sink it calls lets go of the
  // centre.
  ComPtr<CIMCenter> self(this);
  switch (CommandOf(request)) {
    case kSelectServer:
      OnSelectServerReply(reply);
      break;
    case kPreLogin:
      OnPreLoginReply(reply);
      break;
    case kLoginCommand:
      OnLoginReply(reply);
      break;
    default:
      break;
  }
  return S_OK;
}

// The command decides how grave a timeout is: the balance step falls back to stored servers, the
// pre-login tries the next address, and the login ends the sign-in.
HRESULT CIMCenter::OnTimeOut(IBaseData* request) {
  if (!IsCurrent(request)) return S_OK;
  m_pendingRequest.reset();
  ComPtr<CIMCenter> self(this);
  switch (CommandOf(request)) {
    case kSelectServer:
      OnSelectServerFailed(u"Step1_SelectServerTimeOut连接超时了！"_s);
      break;
    case kPreLogin:
      OnPreLoginFailed();
      break;
    case kLoginCommand:
      Fail(ImLoginFailure::kLoginTimeOut, u"登录应答超时！"_s);
      break;
    default:
      break;
  }
  return S_OK;
}

bool CIMCenter::UpgradeAnswer(BYTE flag, const QString& url) {
  // The upgrade starter decides; without it the sign-in goes on.
  ComPtr<IAutoUpGrade> upgrade;
  ComPtr<IAutoUpGradeStart> starter;
  ComPtr<IBaseData> order;
  if (!CsCmd::GetService(upgrade.put()) || !upgrade || FAILED(upgrade.as(starter)) || !starter ||
      !BaseData::CreateData(order.put()))
    return false;
  order->SetDword(u"dwUpgradeType", flag);
  order->SetStr(u"strURL", BaseData::Wide(url));
  (void)starter->SetUpgradeInfo(order.get());
  // The starter's own type decides, not the flag of the reply, which was only handed to it above.
  DWORD type = 0;
  if (FAILED(starter->GetUpgradeType(&type))) return false;
  // The install path and the settings are written before the upgrader is started.
  const auto startUpgrader = [&](BOOL hidden) {
    (void)starter->WriteInstallPath();
    (void)starter->WriteUpgradeSettings();
    (void)starter->StartUpgrader(hidden);
  };
  switch (type) {
    case kUpgradeRequired: {
      ComPtr<IBaseData> question;
      // Stays 0 when the question cannot be made; the upgrader is then not started, but the client
      // still quits.
      LONG answer = 0;
      if (BaseData::CreateData(question.put())) (void)starter->Prompt(question.get(), &answer);
      if (answer) startUpgrader(FALSE);
      // The client quits whether or not the user agreed.
      Timings().postQuit();
      return true;
    }
    case kUpgradeInBackground:
      // The upgrader runs hidden while the sign-in goes on.
      startUpgrader(TRUE);
      return false;
    default:
      return false;
  }
}

// ---- outcomes ----

void CIMCenter::Succeed() {
  // Relogin is refused while this count is 0, and the success event carries it.
  ++m_nLoginSuccTimes;
  TimeUtil::SetServerTime(m_dwServerTime, true, GetTickCount());
  // The stores are bound again only when the user changes; for the same user just a history closed
  // by a sign-out is reopened.
  if (m_boundUin != m_dwUin)
    BindUserStores();
  else
    OpenHistory(m_dwUin, true);

  ComPtr<IContactStatusMgr> statuses;
  ComPtr<IContactSelfStatus> self;
  if (CsCmd::GetService(statuses.put()) && statuses && SUCCEEDED(statuses.as(self)) && self) {
    (void)self->SetSelfUin(m_dwUin);
    (void)self->ChangeSelfStatus(m_wStatus_Login);
  }
  ComPtr<IAccountList> lists;
  if (CsCmd::GetService(lists.put()) && lists) {
    (void)lists->UpdateList(nullptr);
    (void)lists->UpdateChannelList(nullptr);
    (void)lists->UpdateDicussList(nullptr);
  }
  // The status was handed over above, so the check comes after it.
  if (IsOnline()) {
    (void)m_keepAlive->StartKeepAlive();
    m_keepAlive->StartNetCheck();
  }
  ComPtr<IIMAPIHost> host;
  if (CsCmd::GetService(host.put()) && host) {
    BStr account(m_bsAccount_Login);
    (void)host->UpdateClientApp(account.get(), m_dwUin);
  }
  // Cleared before the sinks are told, so that a sink may start a new sign-in from its callback.
  m_bLogining = false;
  m_spLoginProcessor.reset();
  m_loginSinks.Complete(CallbackResult::Success, nullptr);
  // Copied first, so that the event sinks get the same values even if one of them changes the
  // members.
  const LONG offline = m_bOfflineUse ? 1 : 0;
  const LONG times = m_nLoginSuccTimes;
  ForEachEventSink<IIMLoginEventSink>([&](IIMLoginEventSink* s) { (void)s->OnLoginSucc(offline, times); });
  // A separate pass, so that the success has gone round before the end is announced.
  ForEachEventSink<IIMLoginEventSink>([](IIMLoginEventSink* s) { (void)s->OnLoginEnd(); });
}

// Stops the detection and forgets the request and the connection, but leaves m_bLogining and the
// sinks to the caller, because Fail may have to report later.
void CIMCenter::DropSignInWork() {
  m_detector.Cancel();
  m_pendingRequest.reset();
  m_spLoginProcessor.reset();
}

void CIMCenter::Fail(DWORD code, const QString& text, DWORD serverCode) {
  DropSignInWork();
  // Inside Login or Relogin the caller's sink may not have joined yet, and the caller must
  // see the call return before its outcome: the sign-in stays running until it is told.
  if (m_callDepth > 0) {
    // The first failure wins; a later one in the same call does not replace it.
    if (!m_heldFailure) m_heldFailure = HeldFailure{code, text, serverCode};
    return;
  }
  ReportFailure({code, text, serverCode});
}

void CIMCenter::OnPosted(UINT id) {
  if (id == kHeldFailureCall) OnHeldFailurePosted();
  if (id == kSessionClosedCall) CheckClosedSession();
}

void CIMCenter::OnHeldFailurePosted() {
  if (!m_heldFailure) return;
  // Copied and cleared before the report, as a sink may start a sign-in that holds a failure of
  // its own.
  const HeldFailure failure = *m_heldFailure;
  m_heldFailure.reset();
  if (m_bLogining) ReportFailure(failure);
}

void CIMCenter::ReportFailure(const HeldFailure& failure) {
  const auto& [code, text, serverCode] = failure;
  m_bLogining = false;
  ComPtr<IBaseData> result;
  if (BaseData::CreateData(result.put())) {
    result->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(text));
    result->SetDword(u"@CallbackResult_dwRetCode", code);
    // The value 0xFFFFFF is not passed on; the field then stays out of the result.
    if (serverCode != 0xFFFFFF) result->SetDword(u"ServerRetCode", serverCode);
  }
  m_loginSinks.Complete(CallbackResult::ServerError, result.get());
  // The arg call binds to the last literal alone, so a %1 inside the text or the account name is
  // not replaced.
  QString detail = text + u"\tAccount: "_s + m_bsAccount_Login + u"\tBalanceSvrIP - "_s + m_strBalanceSvrIP +
                   u":%1\tSessionSvrIPList - "_s.arg(m_wBalanceSvrPort);
  for (const SessionServerRecord& r : m_listSessionSvrIPDump) detail += u"%1:%2 "_s.arg(r.address).arg(r.port);
  detail += u'\t';
  SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"登录失败了：code=0x%x，详情：%s。", code,
                    SessionLog::Arg(detail));
  ForEachEventSink<IIMLoginEventSink>([](IIMLoginEventSink* s) { (void)s->OnLoginEnd(); });
}

// ---- per-user stores ----

void CIMCenter::BindUserStores() {
  m_boundUin = m_dwUin;
  // Must run first, since the history path below is resolved through the views it maps.
  PrepareUserFolders();
  ComPtr<IIMInfoStorage> info;
  if (CsCmd::GetService(info.put()) && info && FAILED(info->Init(m_dwUin, 0)))
    SessionLog::Assert(u"InfoStorage cannot be bound to Uin %1"_s.arg(m_dwUin));
  OpenHistory(m_dwUin);
  ComPtr<IContactAccountMgr> accounts;
  if (CsCmd::GetService(accounts.put()) && accounts) (void)accounts->UpdateSelfUin();
  ComPtr<INetworkEnv> environment;
  if (CsCmd::GetService(environment.put()) && environment)
    (void)environment->SetWanAddress(UtilNetWorkHelper::StringToIP(m_strClientIp_Net), m_wClientPort_Net);
  ComPtr<ICSReceiver> receiver;
  if (CsCmd::GetService(receiver.put()) && receiver) {
    WORD stop = 0;
    WORD fire = 0;
    // A missing or zero setting falls back to 6 and 3 seconds, handed over as 6000 and 3000
    // milliseconds.
    if (!DOR::Config::GetWord(u"SCOPE_MSGCACHE_STOPTIME"_s, stop) || stop == 0) stop = 6;
    if (!DOR::Config::GetWord(u"SCOPE_MSGCACHE_FireTIME"_s, fire) || fire == 0) fire = 3;
    (void)receiver->StartMsgCache(DWORD(stop) * 1000, DWORD(fire) * 1000);
  }
}

void CIMCenter::PrepareUserFolders() {
  static const char16_t* const kViews[] = {u"UserDataRoot:",      u"UserDataMisc:",       u"UserDataImage:",
                                           u"UserDataFileRecv:",  u"UserDataCustomFace:", u"UserDataCustomFaceRecv:",
                                           u"UserDataRecording:", u"UserSysRoot:",        u"UserSysWinTemp:"};
  // The views may still point to the previous user's folders, so they are removed before being
  // made again. A name added to the table below belongs in this list too.
  for (const char16_t* view : kViews) (void)StorageBase::FileView::DeleteFileView(QString::fromUtf16(view));
  const QString documents =
      FolderOrProgram(FolderBases().documents, QStandardPaths::DocumentsLocation) + u"/My ZV Files/"_s;
  const QString appData = FolderOrProgram(FolderBases().appData, QStandardPaths::GenericDataLocation) + u"/ZV/"_s;
  QDir().mkpath(documents);
  QDir().mkpath(appData + u"Users/"_s);
  const QString uin = QString::number(m_dwUin);
  // For Uin 10001 the image folder is Profile/10001/image under the documents folder, and the
  // temporary one Users/10001/ZV/Temp under the application data. Both roots end in a slash, which
  // the joins below rely on.
  const QString root = documents + u"Profile/"_s + uin + u'/';
  const QString sysRoot = appData + u"Users/"_s + uin + u"/ZV/"_s;
  const struct {
    const char16_t* name;
    QString folder;
  } views[] = {{u"UserDataRoot:", root},
               {u"UserDataMisc:", root + u"program"_s},
               {u"UserDataImage:", root + u"image"_s},
               {u"UserDataFileRecv:", root + u"file"_s},
               {u"UserDataCustomFace:", root + u"zemotion"_s},
               {u"UserDataCustomFaceRecv:", root + u"zemotion/recv"_s},
               {u"UserDataRecording:", root + u"Recording"_s},
               {u"UserSysRoot:", sysRoot},
               {u"UserSysWinTemp:", sysRoot + u"Temp"_s}};
  for (const auto& view : views)
    (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, view.folder, QString::fromUtf16(view.name), 0, 0);
  ComPtr<IIMRegistry> registry;
  if (CsCmd::GetService(registry.put()) && registry) {
    BStr path(root + u"global.db"_s);
    (void)registry->SetCurrentUserPath(path.get());
  }
}
