// The IM centre: the login state machine over commands 1 (balance server), 2 (pre-login) and
// 3 (login), the facts of the session, logout and the session events.
#include <memory>

#include <QCryptographicHash>

#include "common/time_util.h"
#include "common/timer.h"
#include "im_api.h"
#include "im_center_impl.h"
#include "interfaces/account_list.h"
#include "interfaces/auto_upgrade.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/channel.h"
#include "interfaces/contact_status.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/service_ticket.h"
#include "kernel/answer_value.h"
#include "kernel/version.h"
#include "login_codecs.h"
#include "network/net_helper.h"
#include "port/answer_as.h"
#include "port/messages.h"
#include "port/top_level_windows.h"
#include "session_events.h"
#include "session_log.h"
#include "session_timings.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "shared/misc_util.h"

using namespace Qt::StringLiterals;

namespace {

LRESULT EventWindowProc(HWND, UINT message, WPARAM, LPARAM) {
  // The window procedure has no pointer to the centre and looks it up as a service. Logging out
  // comes before the quit is posted, so the session is closed while the services still run;
  // without a centre the client quits all the same.
  if (message == WM_UPGRADE_QUIT) {
    ComPtr<IIMCenter> center;
    if (CsCmd::GetService(center.Put()) && center) (void)center->Logout(ImLogoutReason::kUpgradeQuit);
    Timings().postQuit();
  }
  return 0;
}

BSTR Copy(const QString& text) { return ToBstr(text); }

}  // namespace

// Stands in for a caller when a status change has to sign in again.
class CIMCenter::StatusChangeSink final
    : public ComObject<CIMCenter::StatusChangeSink, SingleThreadCount, ISinkHelper> {
 public:
  HRESULT OnResult(LONG, IBaseData*) override { return S_OK; }

 private:
  ~StatusChangeSink() = default;
};

// The adapters turn callbacks of the network and the timers into calls of the named member
// functions. They are given this, which is why the destructor has to detach each of them before
// the members go.
CIMCenter::CIMCenter()
    : m_replyAdapter(CSReplyAdapter<CIMCenter>::Make(this, &CIMCenter::OnReply, &CIMCenter::OnTimeOut)),
      m_statusChangeSink(StatusChangeSink::Make()),
      m_keepAlive(std::make_unique<CKeepAlive>(this)),
      m_pushSink(CCSReceiverSinkAdapter<CIMCenter>::Make(this, &CIMCenter::OnPush)),
      m_postSink(OwnerTimerSink<CIMCenter>::Make(this, &CIMCenter::OnPosted)) {}

ITimerSink* CIMCenter::PostTarget() const { return m_postSink.get(); }

CIMCenter::~CIMCenter() {
  // Callbacks are cut off first, so that no reply, push or posted call reaches a centre that is
  // half destroyed. The detector and the keep-alive follow, since both can call back into it as
  // well.
  m_replyAdapter->Detach();
  m_pushSink->Unbind();
  (void)Timer::CancelPostCall(m_postSink.get(), kHeldFailureCall);
  (void)Timer::CancelPostCall(m_postSink.get(), kSessionClosedCall);
  m_postSink->Detach();
  m_detector.Cancel();
  m_keepAlive.reset();
  if (m_eventWindow) DestroyWindow(m_eventWindow);
}

HRESULT CIMCenter::QueryInterface(REFIID riid, void** object) {
  // IIMObject is answered through the IIMComponent base, so that callers asking for this interface
  // get the same pointer each time.
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

HRESULT CIMCenter::OnStart() {
  if (!FindMessageWindow(kImEventWindowClass)) {
    m_eventWindow = CreateMessageWindow(kImEventWindowClass, EventWindowProc);
    // The upgrade program reaches it from its own process through the instance socket.
    port::PublishTopLevelWindow(m_eventWindow);
  }
  // The upgrade starter learns the window the upgrade program posts its quit order to.
  ComPtr<IAutoUpGrade> upgrade;
  ComPtr<IAutoUpGradeStart> starter;
  if (!CsCmd::GetService(upgrade.Put()) || !upgrade || FAILED(upgrade.As(starter)) || !starter) return E_FAIL;
  (void)starter->SetEventWindow(DWORD(reinterpret_cast<std::uintptr_t>(m_eventWindow)));
  return S_OK;
}

HRESULT CIMCenter::OnStop() { return S_OK; }

HRESULT CIMCenter::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  return ProvidePushSink(pointId, m_pushSink.get(), provider, E_INVALIDARG);
}

// ---- facts ----

HRESULT CIMCenter::IsLogining(BOOL* logining) { return AnswerValue(logining, SigningIn() ? 1 : 0); }

HRESULT CIMCenter::GetUin(DWORD* uin) { return AnswerValue(uin, m_dwUin); }

HRESULT CIMCenter::GetNetType(BYTE* netType) { return AnswerValue(netType, m_cNetType); }

HRESULT CIMCenter::GetAccount(BSTR* account) {
  if (!account) return E_POINTER;
  *account = Copy(m_bsAccount_Login.isNull() ? u""_s : m_bsAccount_Login);
  return S_OK;
}

HRESULT CIMCenter::GetSessionServerIp(IBaseData** data) {
  if (!data) return E_INVALIDARG;
  *data = nullptr;
  ComPtr<IBaseData> result;
  if (!BaseData::CreateData(result.Put())) return E_OUTOFMEMORY;
  result->SetDword(u"@dwSessionServerIp", UtilNetWorkHelper::StringToIP(LastRecord().sessionServer.address));
  *data = result.Detach();
  return S_OK;
}

HRESULT CIMCenter::GetLoginData(IBuffer** data) {
  if (!data) return E_INVALIDARG;
  *data = m_spLoginData.GetBuffer();
  // The caller receives the live buffer, not a copy of it, together with a reference of its own
  // that it has to release.
  if (!*data) return E_OUTOFMEMORY;
  (*data)->AddRef();
  return S_OK;
}

HRESULT CIMCenter::GetStatus(WORD* status) { return AnswerValue(status, m_wStatus_Login); }

HRESULT CIMCenter::GetTicket(BSTR* ticket) {
  if (!ticket) return E_POINTER;
  // Having no ticket yet is not an error: the result is S_OK with a null string, so callers must
  // test the pointer.
  const QString last = LastRecord().ticket;
  *ticket = last.isEmpty() ? nullptr : Copy(last);
  return S_OK;
}

HRESULT CIMCenter::GetBalanceServer(BSTR* address, WORD* port) {
  QString text;
  WORD number = 0;
  if (!m_balanceServers.GetBalanceServer(text, number)) return E_NOTFOUND;
  // Either out pointer may be null when the caller wants only the other value. When no server is
  // known, both are left untouched.
  if (address) *address = Copy(text);
  if (port) *port = number;
  return S_OK;
}

HRESULT CIMCenter::GetLoginSuccTimes(LONG* times) { return AnswerValue(times, m_nLoginSuccTimes); }

WORD CIMCenter::OwnStatus() const {
  // 255 is the answer when the status service is missing. IsOnline counts it as not online, just
  // like 0, so without that service the centre acts as signed out.
  WORD status = 255;
  ComPtr<IContactStatusMgr> statuses;
  if (CsCmd::GetService(statuses.Put()) && statuses) (void)statuses->GetStatus(m_dwUin, &status);
  return status;
}

bool CIMCenter::IsOnline() const {
  const WORD status = OwnStatus();
  return status != 0 && status != 255;
}

void CIMCenter::SetSelfStatus(WORD status) const {
  ComPtr<IContactStatusMgr> statuses;
  ComPtr<IContactSelfStatus> self;
  if (CsCmd::GetService(statuses.Put()) && statuses && SUCCEEDED(statuses.As(self)) && self)
    (void)self->ChangeSelfStatus(status);
}

HRESULT CIMCenter::IsOffline() { return IsOnline() ? S_OK : S_FALSE; }

HRESULT CIMCenter::DumpState(BSTR* text) {
  if (!text) return E_POINTER;
  // One copy of the record feeds the whole text, so the servers and the list below belong to the
  // same sign-in.
  const SignInRecord record = LastRecord();
  QString state =
      u"m_bsAccount_Login:\t%1\r\nm_dwUin:\t\t%2\r\nm_wStatus_Login:\t%3\r\nm_wSubStatus_Login:\t%4\r\n"
      u"m_bOfflineUse:\t\t%5\r\nm_strBalanceSvrIP:\t%6:%7\r\nm_strSessionSvrIP:\t%8:%9\r\n"_s.arg(
          m_bsAccount_Login, QString::number(m_dwUin), QString::number(m_wStatus_Login),
          QString::number(m_wSubStatus_Login), QString::number(m_bOfflineUse ? 1 : 0), record.balanceServer.address,
          QString::number(record.balanceServer.port), record.sessionServer.address,
          QString::number(record.sessionServer.port));
  state += u"m_strClientIp_Net:\t%1:%2\r\nm_nLoginSuccTimes:\t%3\r\nm_dwServerTime:\t\t%4\r\n"_s.arg(
      m_strClientIp_Net, QString::number(m_wClientPort_Net), QString::number(m_nLoginSuccTimes),
      QString::number(m_dwServerTime));
  state += u"m_listSessionSvrIPDump:\t"_s;
  for (const SessionServerRecord& r : record.orderedServers) state += u"%1:%2 "_s.arg(r.address).arg(r.port);
  state += u"\r\n"_s;
  *text = Copy(state);
  return S_OK;
}

namespace {

constexpr WORD kSelectServer = 1;
constexpr WORD kPreLogin = 2;
constexpr WORD kLoginCommand = 3;

// Upgrade orders of the balance and session servers that the sign-in acts on.
constexpr DWORD kUpgradeRequired = 1;
constexpr DWORD kUpgradeInBackground = 4;

const QString kNoServerText = u"很抱歉，您当前无法登录，请您检查网络设置后再次尝试！"_s;

DWORD ReturnCode(IBaseData* reply) {
  DWORD code = DWORD(-1);
  // A missing reply or a missing field gives 0xFFFFFFFF. Callers test for anything but 0, so an
  // incomplete reply counts as a refusal.
  if (!reply || FAILED(reply->GetDword(u"dwRetCode", &code))) code = DWORD(-1);
  return code;
}

}  // namespace

// ---- entry points ----

class CIMCenter::CallScope {
 public:
  // Marks that a caller is still inside Login or Relogin. Example: Login raises the depth to 1,
  // connecting fails at once and no session server is left, so Fail only stores the failure; Start
  // returns S_OK, the depth falls to 0 and the destructor posts the report.
  explicit CallScope(CIMCenter& centre) : m_centre(centre) { ++m_centre.m_callDepth; }
  ~CallScope() {
    // Only the outermost scope reports, and only if the sign-in still runs with a failure on hold;
    // one cancelled in the meantime has already told its waiters.
    if (--m_centre.m_callDepth > 0 || !m_centre.SigningIn() || !m_centre.m_attempt->heldFailure) return;
    // Without the message queue the failure is told at once, still after the sink joined.
    if (!Timer::PostCall(m_centre.PostTarget(), kHeldFailureCall)) m_centre.OnHeldFailurePosted();
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  CIMCenter& m_centre;
};

HRESULT CIMCenter::Login(BSTR account, const BYTE* digest, WORD status, WORD subStatus, BOOL offline,
                         ISinkHelper* sink) {
  // A second Login is refused while one runs, because it would replace the account and digest;
  // Relogin joins the running sign-in instead.
  if (SigningIn()) return E_FAIL;
  CallScope scope(*this);
  m_bsAccount_Login = ToQString(account);
  // A digest that is given must have 16 readable bytes; a null one clears the stored data.
  m_spLoginData.SetData(digest, digest ? 16 : 0);
  // 0 and 255 both mean not online and cannot be signed in with, so the status of the previous
  // sign-in stays in use.
  if (status != 0 && status != 255)
    m_wStatus_Login = status;
  else
    SessionLog::Assert(u"Login的时候状态是离线？！"_s);
  m_wSubStatus_Login = subStatus;
  return offline ? E_NOTIMPL : Start(false, sink);
}

HRESULT CIMCenter::Relogin(ISinkHelper* sink) {
  SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"CIMCenter::Relogin(m_nLoginSuccTimes=%d)", m_nLoginSuccTimes);
  // Signing in again reuses the stored account and digest, so it needs at least one earlier
  // success.
  if (m_nLoginSuccTimes == 0) return E_FAIL;
  CallScope scope(*this);
  // Forcing skips the refusal for an account that is already running, since this client's own
  // registration would be found there.
  if (!SigningIn()) return FAILED(Start(true, sink)) ? E_FAIL : S_OK;
  // The sink joins the sign-in under way and is told the same outcome as the first caller.
  m_attempt->Waiters().Add(sink);
  return S_OK;
}

HRESULT CIMCenter::CancelLogin() {
  if (!SigningIn()) return E_FAIL;
  // A waiter may start a new sign-in that replaces m_attempt; the local pointer keeps this one
  // alive to the end. It is ended before the waiters are told, so such a new start is not refused,
  // and the posted failure is cancelled so that they hear only one outcome.
  const Attempt attempt = m_attempt;
  (void)Timer::CancelPostCall(PostTarget(), kHeldFailureCall);
  (void)EndAttempt(*attempt);
  attempt->Waiters().Complete(CallbackResult::Cancelled, nullptr);
  ForEachEventSink<IIMLoginEventSink>([](IIMLoginEventSink* s) { (void)s->OnLoginEnd(); });
  return S_OK;
}

// Begins a sign-in and returns S_OK once it is under way; from then on the result comes through
// the sink, even if the first step fails. Only a running sign-in or an account in use elsewhere is
// refused here, before any state has changed.
HRESULT CIMCenter::Start(bool force, ISinkHelper* sink) {
  if (SigningIn()) return E_FAIL;
  ComPtr<IIMAPIHost> host;
  if (CsCmd::GetService(host.Put()) && host) {
    BOOL exists = 0;
    LONG count = 0;
    BStr account(m_bsAccount_Login);
    if (SUCCEEDED(host->IsAccountRunning(account.get(), 0, &exists, &count)) && exists && !force)
      return E_ACCOUNT_RUNNING;
  }
  // The push receiver binds itself to the session processor when it is first made.
  ComPtr<ICSReceiver> receiver;
  (void)CsCmd::GetService(receiver.Put());

  m_bOfflineUse = false;
  // The attempt works on its own account and digest. It takes over the last record, which has to
  // be read before m_attempt is replaced, so servers and ticket stay available until new ones are
  // known.
  const Attempt attempt = std::make_shared<SignInAttempt>(m_bsAccount_Login, m_spLoginData.ToByteArray(), LastRecord());
  attempt->Waiters().Add(sink);
  // Set before the start sinks run, so that a sink calling CancelLogin finds this attempt and can
  // end it.
  m_attempt = attempt;
  m_balanceServers.LoadOnce();
  (void)m_sessionServers.Reset();
  ForEachEventSink<IIMLoginEventSink>([](IIMLoginEventSink* s) { (void)s->OnLoginStart(); });
  // A start sink may have cancelled it already.
  if (attempt->IsRunning() && FAILED(SendSelectServer(*attempt))) {
    // Nothing could even be prepared: the sign-in ends with a failure, so that the next one
    // can start.
    Fail(*attempt, {ImLoginFailure::kNoSessionServer, u"GetSessionSvrIP都失败了！"_s});
  }
  return S_OK;
}

// ---- sending ----

bool CIMCenter::NewProcessor(SignInAttempt& attempt) {
  // The select-server and pre-login steps each get a fresh processor, so the old work is dropped
  // first. SendLogin does not come here: command 3 travels over the connection that command 2
  // opened.
  attempt.DropWork();
  ComPtr<IIMConnectionMgr> connections;
  if (!CsCmd::GetService(connections.Put()) || !connections) return false;
  return SUCCEEDED(connections->CreateCSProcessor(attempt.processor.Put())) && attempt.processor;
}

void CIMCenter::ApplyRetryTimings(IBaseData* request) const {
  // A timing without a value leaves its field out of the request.
  if (Timings().loginRetryLimit) request->SetByte(u"CS_cRetryLimit", *Timings().loginRetryLimit);
  if (Timings().loginRetryIntervalSec) request->SetDword(u"CS_dwRetryInterval", *Timings().loginRetryIntervalSec);
}

template <typename Codec>
HRESULT CIMCenter::Send(SignInAttempt& attempt, IBaseData* request) {
  ComPtr<ICSSender> sender;
  if (!attempt.processor || FAILED(attempt.processor.As(sender)) || !sender) return E_FAIL;
  ApplyRetryTimings(request);
  // OnReply and OnTimeOut accept only the pending request, so it has to be recorded before
  // sending: an answer could otherwise arrive and be ignored. A failed send clears it again and
  // the caller decides how to go on.
  attempt.pending = request;
  const HRESULT hr = CSRequest::SendVia<Codec>(sender.get(), request, m_replyAdapter.get());
  if (FAILED(hr)) attempt.pending.reset();
  return hr;
}

// Returns E_FAIL only when the step could not be prepared. A failed connection or send is dealt
// with by moving on to the pre-login, so it counts as S_OK and Start must not fail the attempt for
// it.
HRESULT CIMCenter::SendSelectServer(SignInAttempt& attempt) {
  attempt.EnterStage(SignInAttempt::Stage::SelectServer);
  if (!NewProcessor(attempt)) return E_FAIL;
  // A reference into the record: the address chosen here is later reported back to the balance
  // list as good or bad and appears in the failure log.
  ServerEntry& balance = attempt.record.balanceServer;
  (void)m_balanceServers.GetBalanceServer(balance.address, balance.port);
  BStr address(balance.address);
  if (FAILED(attempt.processor->SetServer(address.get(), balance.port, kConnectTcp)) ||
      FAILED(attempt.processor->Start())) {
    OnSelectServerFailed(attempt, QString());
    return S_OK;
  }
  ComPtr<IBaseData> request;
  if (!CsCmd::MakeCmdData(kSelectServer, 0, request.Put()) || !request) return E_FAIL;
  // This command carries the flag in place of the body key that the pre-login and the login draw.
  request->SetBool(u"bCsCmdNoCyrpt", TRUE);
  if (FAILED(Send<CCSSelectServerCodec>(attempt, request.get()))) OnSelectServerFailed(attempt, QString());
  return S_OK;
}

BYTE CIMCenter::StoredNetType() const {
  // 0 stands for not known yet, also when the settings service is missing, and makes
  // OnSelectServerReply run the detection.
  BYTE type = 0;
  ComPtr<IHomedeckSetting> settings;
  if (CsCmd::GetService(settings.Put()) && settings) (void)settings->GetNetOperatorsType(&type);
  return type;
}

void CIMCenter::OnSelectServerFailed(SignInAttempt& attempt, const QString& text) {
  // Losing the balance server does not end the sign-in. No servers have been received at this
  // point, so serversToTry is empty and SendPreLogin takes one from m_sessionServers.
  const ServerEntry& balance = attempt.record.balanceServer;
  (void)m_balanceServers.OnConnFailIP(balance.address, balance.port);
  SessionLog::Write(SessionLog::kNormal, u"IMLogin",
                    u"_Step1CBUnSuccOP,第一步登录失败(%s)!直接走第二步,尝试取本地历史列表去登录！\r\n",
                    SessionLog::Arg(text));
  m_cNetType = StoredNetType();
  SessionLog::Write(SessionLog::kNormal, u"NetDetectLog",
                    u"_Step1CBUnSuccOP,第一步登录失败!获取本地存储的 [网络属性: (%d)]\n", int(m_cNetType));
  SendPreLogin(attempt);
}

void CIMCenter::OnSelectServerReply(SignInAttempt& attempt, IBaseData* reply) {
  if (ReturnCode(reply) != 0) {
    QString message;
    (void)BaseData::GetStr(reply, u"strRetMsg", message);
    OnSelectServerFailed(attempt, message);
    return;
  }
  (void)m_balanceServers.OnSuccIP(attempt.record.balanceServer.address, attempt.record.balanceServer.port);
  // False means the attempt has already ended, so nothing may be sent after it.
  if (!GoesOnAfterUpgradeOrder(attempt, reply, u"升级需要返回1！"_s)) return;
  ComPtr<IBaseArray> servers;
  if (FAILED(reply->GetArray(u"SERVER_NUM", servers.Put()))) servers.reset();
  const std::vector<SessionServerRecord> records = ReadServerRecords(servers.get());
  attempt.serversToTry.clear();

  m_cNetType = StoredNetType();
  // A stored type saves the detection; ordering then works with an empty detection result.
  if (m_cNetType != 0) {
    SessionLog::Write(SessionLog::kNormal, u"NetDetectLog", u"[网络检测结果: %s(%d)]\n",
                      SessionLog::Arg(NetTypeName(m_cNetType)), int(m_cNetType));
    ContinueAfterDetection(attempt, records, {});
    return;
  }
  // The detection runs on its own thread; the sign-in goes on when its result is back, if it
  // is still running then. The detector drops the result when the centre goes first, so `this`
  // is safe here.
  attempt.EnterStage(SignInAttempt::Stage::Detecting);
  m_detector.SetLimits({Timings().detectConnectTimeoutMs, Timings().detectEchoTimeoutMs});
  // The callback holds the attempt weakly, so a cancelled sign-in is not kept alive by it and a
  // late result finds nothing to continue.
  const std::weak_ptr<SignInAttempt> waiting = m_attempt;
  const bool started = m_detector.Detect(records, [this, waiting, records](const NetDetectResult& best) {
    const Attempt detecting = waiting.lock();
    if (!detecting || !detecting->IsRunning()) return;
    // Keeps the centre alive while the settings service and the next step run, as either may lead
    // to its release.
    ComPtr<CIMCenter> self(this);
    // Only 1 and 2 are accepted; a detection that came back with 0, for example, is stored and
    // used as 1.
    BYTE type = best.netType == 1 || best.netType == 2 ? best.netType : 1;
    // NOLINTNEXTLINE(clang-analyzer-core.NullDereference): the hold's null check makes the analyser doubt `this`
    m_cNetType = type;
    ComPtr<IHomedeckSetting> settings;
    if (CsCmd::GetService(settings.Put()) && settings) (void)settings->SetNetOperatorsType(type);
    ContinueAfterDetection(*detecting, records, best);
  });
  if (!started) {
    // The fallback type is used for this sign-in but not stored, so the next one tries the
    // detection again if the setting is still 0.
    m_cNetType = 1;
    ContinueAfterDetection(attempt, records, {});
  }
}

void CIMCenter::ContinueAfterDetection(SignInAttempt& attempt, const std::vector<SessionServerRecord>& records,
                                       const NetDetectResult& best) {
  attempt.serversToTry = OrderSessionServers(m_cNetType, best.ip, best.port, records);
  // The full order is kept for the log and the state dump, because serversToTry shrinks with each
  // server tried.
  attempt.record.orderedServers = attempt.serversToTry;
  SendPreLogin(attempt);
}

void CIMCenter::SendPreLogin(SignInAttempt& attempt) {
  attempt.EnterStage(SignInAttempt::Stage::PreLogin);
  if (!NewProcessor(attempt)) {
    Fail(attempt, {ImLoginFailure::kNoSessionServer, u"GetSessionSvrIP都失败了！"_s});
    return;
  }
  ServerEntry& server = attempt.record.sessionServer;
  // Servers from the balance reply come first and each is removed as it is used, which is what
  // ends the retries. m_sessionServers is asked only if that list is empty on entry.
  if (!attempt.serversToTry.empty()) {
    // server refers into the record, so OnLoginReply can later report the address that really
    // worked.
    server = {attempt.serversToTry.front().address, attempt.serversToTry.front().port};
    attempt.serversToTry.erase(attempt.serversToTry.begin());
  } else if (!m_sessionServers.TakeServer(server.address, server.port)) {
    SessionLog::Assert(u"GetSessionSvrIP都失败了！"_s);
    Fail(attempt, {ImLoginFailure::kNoSessionServer, u"GetSessionSvrIP都失败了！"_s});
    return;
  }
  BStr address(server.address);
  if (FAILED(attempt.processor->SetServer(address.get(), server.port, kConnectTcp)) ||
      FAILED(attempt.processor->Start())) {
    OnPreLoginFailed(attempt);
    return;
  }
  ComPtr<IBaseData> request;
  ComPtr<IBaseData> options;
  if (!CsCmd::MakeCmdData(kPreLogin, 0, request.Put()) || !request || !BaseData::CreateData(options.Put())) {
    OnPreLoginFailed(attempt);
    return;
  }
  CBuffer key;
  // dwToUin carries the value that DrawBodyKey returned with the key, not an account number. The
  // same key goes into the processor's options below, so request and processor agree on it.
  const DWORD offsets = LoginKeys::DrawBodyKey(key);
  request->SetMem(u"bufCsCmdCryptKey", key.GetBuffer());
  request->SetDword(u"dwToUin", offsets);
  request->SetDword(u"client_ver", Version::GetBuildNumber());
  CBuffer hash;
  (void)MiscUtil::HashProgramFile(hash);
  request->SetMem(u"client_exe_hash", hash.GetBuffer());
  options->SetDword(u"dwUin", m_dwUin);
  options->SetMem(u"buf16SessionKey", key.GetBuffer());
  options->SetByte(u"cMainVer", Version::GetMainVersion());
  options->SetByte(u"cSubVer", Version::GetSubVersion());
  (void)attempt.processor->SetOption(options.get());
  if (FAILED(Send<CCSPreLoginCodec>(attempt, request.get()))) OnPreLoginFailed(attempt);
}

void CIMCenter::OnPreLoginFailed(SignInAttempt& attempt) {
  // Connection errors, refusals and timeouts all end up here. Example: with servers A and B, A
  // failing leads to SendPreLogin with B; when B fails the list is empty and the sign-in fails. A
  // server taken from m_sessionServers therefore gets a single try.
  if (!attempt.serversToTry.empty()) {
    SendPreLogin(attempt);
    return;
  }
  SessionLog::Assert(kNoServerText);
  Fail(attempt, {ImLoginFailure::kNoSessionServer, kNoServerText + u"\n(错误码:0x00000003)"_s});
}

void CIMCenter::OnPreLoginReply(SignInAttempt& attempt, IBaseData* reply) {
  // A refusal is treated like a dead server and the next one is tried, unlike a refused login,
  // which ends the sign-in.
  if (ReturnCode(reply) != 0) {
    OnPreLoginFailed(attempt);
    return;
  }
  if (!GoesOnAfterUpgradeOrder(attempt, reply, u"升级需要返回！"_s)) return;
  QString code;
  (void)BaseData::GetStr(reply, u"dynamic_code", code);
  (void)BaseData::TextToBuffer(code, FALSE, attempt.dynamicCode);
  // Without a code the buffer is emptied, so the ticket is made from the digest text alone.
  if (code.isEmpty()) attempt.dynamicCode.Release();
  SendLogin(attempt);
}

void CIMCenter::SendLogin(SignInAttempt& attempt) {
  attempt.EnterStage(SignInAttempt::Stage::Login);
  // The ticket: MD5 of the digest's lower-case hexadecimal text followed by the dynamic code.
  QByteArray source = attempt.Digest().toHex();
  source += attempt.dynamicCode.ToByteArray();
  // Also a reference into the record, where GetTicket finds it. The 16-byte digest gives 32
  // characters of hexadecimal text before the code, and the ticket itself is again 32 characters.
  QString& ticket = attempt.record.ticket;
  ticket = QString::fromLatin1(QCryptographicHash::hash(source, QCryptographicHash::Md5).toHex());
  ComPtr<IServiceTicketMgr> tickets;
  if (CsCmd::GetService(tickets.Put()) && tickets) {
    CBuffer bytes(ticket.toLatin1().constData(), DWORD(ticket.size()));
    (void)tickets->SetTicketData(bytes.GetBuffer());
  }

  ComPtr<IBaseData> request;
  ComPtr<IBaseData> options;
  if (!CsCmd::MakeCmdData(kLoginCommand, 0, request.Put()) || !request || !BaseData::CreateData(options.Put())) {
    Fail(attempt, {ImLoginFailure::kSendFailed, u"登录发包失败！"_s});
    return;
  }
  // The key of the pre-login is not reused. The processor stays the same, so its options must be
  // switched to the new key before the login is sent.
  CBuffer key;
  const DWORD offsets = LoginKeys::DrawBodyKey(key);
  request->SetMem(u"bufCsCmdCryptKey", key.GetBuffer());
  request->SetDword(u"dwToUin", offsets);
  request->SetStr(u"account", BaseData::Wide(attempt.Account()));
  request->SetStr(u"ticket", BaseData::Wide(ticket));
  request->SetByte(u"status", BYTE(m_wStatus_Login));
  DWORD localIp = 0;
  (void)UtilNetWorkHelper::GetLocalIP(&localIp, 0);
  request->SetDword(u"client_ip", localIp);
  request->SetWord(u"client_udp_port", 0);
  options->SetDword(u"dwUin", m_dwUin);
  options->SetMem(u"buf16SessionKey", key.GetBuffer());
  (void)attempt.processor->SetOption(options.get());
  if (FAILED(Send<CCSLoginCodec>(attempt, request.get())))
    Fail(attempt, {ImLoginFailure::kSendFailed, u"登录发包失败！"_s});
}

void CIMCenter::OnLoginReply(SignInAttempt& attempt, IBaseData* reply) {
  const DWORD code = ReturnCode(reply);
  // A refused login is final: no other server is tried, and the server's text and code are passed
  // on to the waiters.
  if (code != 0) {
    QString message;
    (void)BaseData::GetStr(reply, u"strRetMsg", message);
    Fail(attempt, {ImLoginFailure::kRefused, message, code});
    return;
  }
  // A missing field is set to 0 and does not stop the login, so values of an earlier session
  // cannot remain.
  if (FAILED(reply->GetDword(u"UIN", &m_dwUin))) m_dwUin = 0;
  if (FAILED(reply->GetDword(u"server_time", &m_dwServerTime))) m_dwServerTime = 0;
  if (FAILED(reply->GetDword(u"flag", &m_dwLoginFlag))) m_dwLoginFlag = 0;
  (void)BaseData::GetMem(reply, u"enc_sig", m_spEncSig);
  DWORD clientIp = 0;
  if (FAILED(reply->GetDword(u"client_ip", &clientIp))) clientIp = 0;
  m_strClientIp_Net = UtilNetWorkHelper::IPToString(clientIp);
  if (FAILED(reply->GetWord(u"client_port", &m_wClientPort_Net))) m_wClientPort_Net = 0;

  // The login connection becomes the session's, under the session key.
  ComPtr<ICSSender> session;
  ComPtr<IIMCSProcessorForLogin> sessionProcessor;
  ComPtr<IIMChannel> channel;
  ComPtr<IBaseData> options;
  // The channel is moved out of the attempt's processor before the attempt ends, so the session
  // goes on over the connection that the server has just accepted.
  if (CsCmd::GetService(session.Put()) && session && SUCCEEDED(session.As(sessionProcessor)) && sessionProcessor &&
      SUCCEEDED(attempt.processor->DetachChannel(channel.Put())) && channel) {
    (void)sessionProcessor->AttachChannel(channel.get());
    if (BaseData::CreateData(options.Put())) {
      options->SetDword(u"dwUin", m_dwUin);
      // The signature from the reply replaces the body key used while signing in.
      options->SetMem(u"buf16SessionKey", m_spEncSig.GetBuffer());
      (void)sessionProcessor->SetOption(options.get());
    }
    ComPtr<ICSReceiver> receiver;
    ComPtr<ISessionPushConnection> pushes;
    if (CsCmd::GetService(receiver.Put()) && receiver && SUCCEEDED(receiver.As(pushes)) && pushes)
      (void)pushes->OnNewConnection();
  }
  (void)m_sessionServers.OnSessionSucc(attempt.record.sessionServer.address, attempt.record.sessionServer.port);
  // Comes last, because the sinks told there may use the session at once and need its channel and
  // key in place.
  Succeed(attempt);
}

// ---- replies ----

HRESULT CIMCenter::OnReply(IBaseData* reply, IBaseData* request) {
  // The local pointer keeps the attempt alive even if a handler ends it or a sink starts another.
  // Answers to a request that is no longer pending, such as one from a dropped connection, are
  // ignored.
  const Attempt attempt = m_attempt;
  if (!attempt || !attempt->IsWaitingFor(request) || !reply) return S_OK;
  // Cleared before the handler runs, since the handler may send the next request and record it as
  // pending; clearing it afterwards would make that answer be ignored.
  attempt->pending.reset();
  ComPtr<CIMCenter> self(this);
  switch (attempt->CurrentStage()) {
    case SignInAttempt::Stage::SelectServer:
      OnSelectServerReply(*attempt, reply);
      break;
    case SignInAttempt::Stage::PreLogin:
      OnPreLoginReply(*attempt, reply);
      break;
    case SignInAttempt::Stage::Login:
      OnLoginReply(*attempt, reply);
      break;
    default:
      break;
  }
  return S_OK;
}

HRESULT CIMCenter::OnTimeOut(IBaseData* request) {
  const Attempt attempt = m_attempt;
  if (!attempt || !attempt->IsWaitingFor(request)) return S_OK;
  attempt->pending.reset();
  ComPtr<CIMCenter> self(this);
  // A timeout costs a different amount in each stage: the first step is skipped, the pre-login
  // moves to the next server and the login ends the sign-in.
  switch (attempt->CurrentStage()) {
    case SignInAttempt::Stage::SelectServer:
      OnSelectServerFailed(*attempt, u"Step1_SelectServerTimeOut连接超时了！"_s);
      break;
    case SignInAttempt::Stage::PreLogin:
      OnPreLoginFailed(*attempt);
      break;
    case SignInAttempt::Stage::Login:
      Fail(*attempt, {ImLoginFailure::kLoginTimeOut, u"登录应答超时！"_s});
      break;
    default:
      break;
  }
  return S_OK;
}

// Returns false once the attempt is over, either cancelled during the prompt or failed here, so
// callers simply return. A reply without a flag counts as flag 0 and is still passed to the
// upgrade starter.
bool CIMCenter::GoesOnAfterUpgradeOrder(SignInAttempt& attempt, IBaseData* reply, const QString& quitText) {
  BYTE flag = 0;
  QString url;
  if (FAILED(reply->GetByte(u"upgrade_flag", &flag))) flag = 0;
  (void)BaseData::GetStr(reply, u"upgrade_url", url);
  const bool quit = UpgradeAnswer(flag, url);
  if (!attempt.IsRunning()) return false;  // ended while the upgrade prompt was up
  if (quit) {
    Fail(attempt, {ImLoginFailure::kUpgradeQuit, quitText});
    return false;
  }
  return true;
}

bool CIMCenter::UpgradeAnswer(BYTE flag, const QString& url) {
  // The upgrade starter decides; without it the sign-in goes on.
  ComPtr<IAutoUpGrade> upgrade;
  ComPtr<IAutoUpGradeStart> starter;
  ComPtr<IBaseData> order;
  if (!CsCmd::GetService(upgrade.Put()) || !upgrade || FAILED(upgrade.As(starter)) || !starter ||
      !BaseData::CreateData(order.Put()))
    return false;
  order->SetDword(u"dwUpgradeType", flag);
  order->SetStr(u"strURL", BaseData::Wide(url));
  (void)starter->SetUpgradeInfo(order.get());
  DWORD type = 0;
  // The type acted on is read back from the starter, not taken from the server's flag. Types other
  // than the two handled below let the sign-in go on.
  if (FAILED(starter->GetUpgradeType(&type))) return false;
  const auto startUpgrader = [&](BOOL hidden) {
    (void)starter->WriteInstallPath();
    (void)starter->WriteUpgradeSettings();
    (void)starter->StartUpgrader(hidden);
  };
  switch (type) {
    case kUpgradeRequired: {
      ComPtr<IBaseData> question;
      LONG answer = 0;
      if (BaseData::CreateData(question.Put())) (void)starter->Prompt(question.get(), &answer);
      if (answer) startUpgrader(FALSE);
      // The client quits whether or not the user agreed.
      Timings().postQuit();
      return true;
    }
    case kUpgradeInBackground:
      // The upgrader runs hidden beside the client, so this sign-in is not interrupted.
      startUpgrader(TRUE);
      return false;
    default:
      return false;
  }
}

// ---- outcomes ----

bool CIMCenter::EndAttempt(SignInAttempt& attempt) {
  // Succeeds just once for an attempt. Succeed and ReportFailure rely on this to tell the waiters
  // a single outcome even if a service or sink cancelled it meanwhile.
  if (!attempt.End()) return false;
  m_detector.Cancel();
  return true;
}

void CIMCenter::Succeed(SignInAttempt& attempt) {
  // Counted before the services are called, because Relogin, Logout and ChangeStatus do nothing
  // useful while it is 0.
  ++m_nLoginSuccTimes;
  TimeUtil::SetServerTime(m_dwServerTime, true, GetTickCount());
  m_userStores.SignedIn(m_dwUin, m_strClientIp_Net, m_wClientPort_Net);

  ComPtr<IContactStatusMgr> statuses;
  ComPtr<IContactSelfStatus> self;
  if (CsCmd::GetService(statuses.Put()) && statuses && SUCCEEDED(statuses.As(self)) && self) {
    (void)self->SetSelfUin(m_dwUin);
    (void)self->ChangeSelfStatus(m_wStatus_Login);
  }
  ComPtr<IAccountList> lists;
  if (CsCmd::GetService(lists.Put()) && lists) {
    (void)lists->UpdateList(nullptr);
    (void)lists->UpdateChannelList(nullptr);
    (void)lists->UpdateDicussList(nullptr);
  }
  // Reads back the status just set, so no keep-alive starts if the status service is missing or
  // did not take the change.
  if (IsOnline()) {
    (void)m_keepAlive->StartKeepAlive();
    m_keepAlive->StartNetCheck();
  }
  ComPtr<IIMAPIHost> host;
  if (CsCmd::GetService(host.Put()) && host) {
    // UpdateClientApp registers the client when there is no entry to change, so the first sign-in
    // needs no separate registration.
    BStr account(attempt.Account());
    (void)host->UpdateClientApp(account.get(), m_dwUin);
  }
  if (!EndAttempt(attempt)) return;  // cancelled by one of the services above
  // The attempt has ended by now, so a waiter or sink may start a new sign-in from inside its
  // callback.
  attempt.Waiters().Complete(CallbackResult::Success, nullptr);
  // Copied before the sinks run, so that each of them gets the same values even if one changes the
  // members.
  const LONG offline = m_bOfflineUse ? 1 : 0;
  const LONG times = m_nLoginSuccTimes;
  ForEachEventSink<IIMLoginEventSink>([&](IIMLoginEventSink* s) { (void)s->OnLoginSucc(offline, times); });
  ForEachEventSink<IIMLoginEventSink>([](IIMLoginEventSink* s) { (void)s->OnLoginEnd(); });
}

void CIMCenter::Fail(SignInAttempt& attempt, const SignInFailure& failure) {
  if (!attempt.IsRunning()) return;
  m_detector.Cancel();
  attempt.DropWork();
  // Inside Login or Relogin the caller's sink may not have joined yet, and the caller must
  // see the call return before its outcome: the sign-in stays running until it is told.
  if (m_callDepth > 0) {
    // The first failure is kept: a later one is usually only its consequence, as when Start fails
    // an attempt that already holds a more exact reason.
    if (!attempt.heldFailure) attempt.heldFailure = failure;
    return;
  }
  ReportFailure(attempt, failure);
}

void CIMCenter::OnPosted(UINT id) {
  if (id == kHeldFailureCall) OnHeldFailurePosted();
  if (id == kSessionClosedCall) CheckClosedSession();
}

void CIMCenter::OnHeldFailurePosted() {
  // The call was posted, so the sign-in may have been cancelled in between; then there is nothing
  // left to report.
  if (!SigningIn() || !m_attempt->heldFailure) return;
  const Attempt attempt = m_attempt;
  ReportFailure(*attempt, *attempt->heldFailure);
}

void CIMCenter::ReportFailure(SignInAttempt& attempt, const SignInFailure& failure) {
  // A copy: ending the attempt drops the failure it held.
  const auto [code, text, serverCode] = failure;
  // Ended before the waiters are told, so that a waiter may sign in again from its callback.
  if (!EndAttempt(attempt)) return;
  ComPtr<IBaseData> result;
  if (BaseData::CreateData(result.Put())) {
    result->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(text));
    result->SetDword(u"@CallbackResult_dwRetCode", code);
    // 0xFFFFFF leaves the field out. A refusal whose reply had no return code carries 0xFFFFFFFF,
    // which is a different value and is passed on.
    if (serverCode != 0xFFFFFF) result->SetDword(u"ServerRetCode", serverCode);
  }
  attempt.Waiters().Complete(CallbackResult::ServerError, result.get());
  // Read after the waiters have run, which works because the callers up the chain hold the attempt
  // by shared pointer.
  const SignInRecord& record = attempt.record;
  QString detail = text + u"\tAccount: "_s + attempt.Account() + u"\tBalanceSvrIP - "_s + record.balanceServer.address +
                   u":%1\tSessionSvrIPList - "_s.arg(record.balanceServer.port);
  for (const SessionServerRecord& r : record.orderedServers) detail += u"%1:%2 "_s.arg(r.address).arg(r.port);
  detail += u'\t';
  SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"登录失败了：code=0x%x，详情：%s。", code,
                    SessionLog::Arg(detail));
  ForEachEventSink<IIMLoginEventSink>([](IIMLoginEventSink* s) { (void)s->OnLoginEnd(); });
}

namespace {
constexpr DWORD kKickOffPush = 0xFF03;
}  // namespace

HRESULT CIMCenter::Logout(WORD reason) {
  // Before the first successful sign-in there is no session to close, and S_FALSE tells the caller
  // so.
  if (m_nLoginSuccTimes == 0) return S_FALSE;
  SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"Logout(ImLogoutReason=0x%04x)", UINT(reason));
  if (SigningIn()) (void)CancelLogin();
  // Only a lost network keeps the watch, which reports the network's return; after any other
  // logout it would go on sending keep-alives and could sign in again unasked.
  if (reason != ImLogoutReason::kNetLost) {
    m_keepAlive->StopNetCheck();
    UserStores::SignedOut();
  }
  // The watch has been stopped above even if the client is already offline, so a logout after a
  // lost network still ends it. The rest concerns a live session only.
  if (!IsOnline()) return S_OK;
  ComPtr<IServiceTicketMgr> tickets;
  if (CsCmd::GetService(tickets.Put()) && tickets) (void)tickets->StopUpdate(1);
  (void)m_keepAlive->StopKeepAlive();
  ComPtr<ICSSender> session;
  ComPtr<IIMCSProcessorForLogin> processor;
  if (CsCmd::GetService(session.Put()) && session && SUCCEEDED(session.As(processor)) && processor) {
    (void)processor->ClearPending();
    (void)processor->Stop();
  }
  // Done last, because IsOnline reads this status: from here on a further Logout returns before
  // touching the session again.
  SetSelfStatus(0);
  return S_OK;
}

HRESULT CIMCenter::ChangeStatus(WORD status) {
  if (m_nLoginSuccTimes == 0) return E_FAIL;
  // Three cases: 0 logs out, a change while online only sets the status, and a change while
  // offline signs in again with it. The online case leaves m_wStatus_Login alone, which is why
  // suspend and disconnect save the live status first.
  if (status == 0) {
    (void)Logout(ImLogoutReason::kStatusOffline);
    return S_OK;
  }
  if (IsOnline()) {
    ComPtr<IContactStatusMgr> statuses;
    ComPtr<IContactSelfStatus> self;
    if (!CsCmd::GetService(statuses.Put()) || !statuses || FAILED(statuses.As(self)) || !self) return E_FAIL;
    (void)self->ChangeSelfStatus(status);
    return S_OK;
  }
  // Stored before Relogin, since SendLogin reads the status to ask for from this member.
  m_wStatus_Login = status;
  (void)Relogin(m_statusChangeSink.get());
  return S_OK;
}

HRESULT CIMCenter::OnPowerEvent(LONG resume) {
  if (m_nLoginSuccTimes == 0) return S_OK;
  // A sign-in cannot survive the suspend, so it is cancelled; on resume a running one is only
  // logged and left to finish.
  if (SigningIn()) {
    if (resume)
      SessionLog::Assert(u"正在登录就休眠了？！"_s);
    else
      (void)CancelLogin();
    return S_OK;
  }
  if (resume) {
    (void)ChangeStatus(m_wStatus_Login);
    SessionLog::Write(SessionLog::kNormal, u"IMCenter", u"%s", u"收到系统事件，恢复登录");
    return S_OK;
  }
  const WORD status = OwnStatus();
  if (status == 0 || status == 255) return S_OK;
  // Saved before ChangeStatus(0) overwrites the live status. Example: online with status 5,
  // suspend stores 5 and logs out; resume calls ChangeStatus(5), which finds the client offline
  // and signs in again with 5.
  m_wStatus_Login = status;
  (void)ChangeStatus(0);
  SessionLog::Write(SessionLog::kNormal, u"IMCenter", u"%s", u"收到休眠事件，推出登录");
  return S_OK;
}

HRESULT CIMCenter::OnSessionClosed() {
  // From the message queue: the connection is still telling its own sinks. Without the queue
  // it is checked at once.
  (void)Timer::CancelPostCall(PostTarget(), kSessionClosedCall);
  // The earlier call was cancelled just before, so several closings in a row lead to a single
  // check.
  if (!Timer::PostCall(PostTarget(), kSessionClosedCall)) CheckClosedSession();
  return S_OK;
}

void CIMCenter::CheckClosedSession() {
  // A keep-alive already on its way ends with the connection; else one is sent now, and the
  // closed connection refuses it.
  if (!m_keepAlive->IsKeepAliveRunning() || m_keepAlive->IsPending()) return;
  SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"%s", u"会话连接已关闭，立马发心跳确认是否断线！");
  (void)m_keepAlive->SendKeepAlive();
}

HRESULT CIMCenter::OnPush(DWORD subCommand, IBaseData*, IBuffer* body) {
  // The kick-off is the one push handled here; others are logged and answered with E_FAIL.
  if (subCommand != kKickOffPush) {
    SessionLog::Write(SessionLog::kNormal, u"DORASSERT", u"收到不认识的系统消息：%ld", LONG(subCommand));
    return E_FAIL;
  }
  ComPtr<IProtocolParseBase> codec;
  ComPtr<IBaseData> decoded;
  if (FAILED(CPacketFieldCoder::Create<CCSKickOffPushCodec>(codec.Put())) || !codec || !body ||
      FAILED(codec->Decode(body, decoded.Put(), nullptr)) || !decoded)
    return E_FAIL;
  QString prompt;
  (void)BaseData::GetStr(decoded.get(), u"PromptInfo", prompt);
  SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"%s", u"收到服务器踢下线的推送包！");
  // The sinks told about the kick may release the centre, so it holds itself until they are done.
  ComPtr<CIMCenter> self(this);
  OnKickedOrNetLost(false, true, prompt);
  return S_OK;
}

void CIMCenter::OnKickedOrNetLost(bool netLost, bool kicked, const QString& text) {
  ComPtr<CIMCenter> self(this);
  const WORD status = OwnStatus();
  // Logout sets the live status to 0, so it is saved first and a later sign-in asks for it again.
  // If the client is already offline, the older value is kept.
  if (status != 0 && status != 255) m_wStatus_Login = status;
  if (kicked) {
    (void)Logout(ImLogoutReason::kKicked);
    SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"%s", u"Logout, 俺被踢下线了！");
    ForEachEventSink<IAudioCenterEventSink>([](IAudioCenterEventSink* s) { (void)s->OnEvent(kAudioEventKicked); });
    // Owns the text for the whole loop, as the sinks receive only a pointer to it.
    BStr prompt(text);
    ForEachEventSink<IIMNetEventSink>([&](IIMNetEventSink* s) { (void)s->OnKicked(prompt.get()); });
    // Being kicked takes precedence over a lost network and never leads to an automatic sign-in,
    // so the client does not compete with whatever replaced it.
    return;
  }
  if (!netLost) return;
  (void)Logout(ImLogoutReason::kNetLost);
  SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"%s", u"Logout, 检测到网络断开！");
  // All sinks share this one answer, so the last one to write it decides. The sign-in that follows
  // has no caller to inform and reports through the login event sinks.
  LONG relogin = 0;
  ForEachEventSink<IIMNetEventSink>([&](IIMNetEventSink* s) { (void)s->OnNetLost(&relogin); });
  if (relogin) (void)Relogin(nullptr);
}

void CIMCenter::OnNetRestored() {
  // A sign-in under way already deals with the returned network, and a client that never signed in
  // has nothing to restore.
  if (SigningIn() || m_nLoginSuccTimes == 0) return;
  ComPtr<CIMCenter> self(this);
  ForEachEventSink<IIMNetEventSink>([](IIMNetEventSink* s) {
    // Each sink gets a fresh 0 and what it writes is not read: whether to sign in again is left to
    // the sinks themselves.
    LONG reserved = 0;
    (void)s->OnNetRestored(&reserved);
  });
  SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"%s", u"网络恢复，抛给上层去管理");
}
