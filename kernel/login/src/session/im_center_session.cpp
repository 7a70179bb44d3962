/*
 * Ends a signed-in session and brings it back: sign-out, status change, sleep and wake, a closed
 * connection, the server's kick-off push and a lost network are handled here. Kick-off and loss go
 * through OnKickedOrNetLost, which saves the current status, calls Logout and then tells the event
 * sinks; status 0 and sleep reach the same Logout through ChangeStatus. m_wStatus_Login carries
 * the wanted status over to the next sign-in, so it has to be stored before Logout sets the own
 * status to 0.
 */
#include "common/timer.h"
#include "im_center_impl.h"
#include "interfaces/contact_status.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/msg_storage.h"
#include "interfaces/service_ticket.h"
#include "login_codecs.h"
#include "session_events.h"
#include "session_log.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"

using namespace Qt::StringLiterals;

namespace {
constexpr DWORD kKickOffPush = 0xFF03;

// The signed-out account's history is written and closed; the next sign-in opens it again.
void CloseHistory() {
  ComPtr<IMsgStorage> history;
  ComPtr<IMsgStorageInternal> internal;
  if (CsCmd::GetService(history.put()) && history && SUCCEEDED(history.as(internal)) && internal)
    (void)internal->Close();
}
}  // namespace

// Returns S_FALSE with nothing done while m_nLoginSuccTimes is 0. Otherwise the helpers are
// stopped first and the own status goes to 0 last.
HRESULT CIMCenter::Logout(WORD reason) {
  if (m_nLoginSuccTimes == 0) return S_FALSE;
  SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"Logout(ImLogoutReason=0x%04x)", UINT(reason));
  if (SigningIn()) (void)CancelLogin();
  // Only a lost network keeps the watch, which reports the network's return; after any other
  // logout it would go on sending keep-alives and could sign in again unasked.
  if (reason != ImLogoutReason::kNetLost) {
    m_keepAlive->StopNetCheck();
    CloseHistory();
  }
  // The steps above run even when the user is not online, so signing out after a lost network
  // still ends the watch and closes the history.
  if (!IsOnline()) return S_OK;
  ComPtr<IServiceTicketMgr> tickets;
  if (CsCmd::GetService(tickets.put()) && tickets) (void)tickets->StopUpdate(1);
  (void)m_keepAlive->StopKeepAlive();
  ComPtr<ICSSender> session;
  ComPtr<IIMCSProcessorForLogin> processor;
  if (CsCmd::GetService(session.put()) && session && SUCCEEDED(session.as(processor)) && processor) {
    (void)processor->ClearPending();
    (void)processor->Stop();
  }
  SetSelfStatus(0);
  return S_OK;
}

// Status 0 is a logout; another status changes the online session in place or, when offline,
// starts a sign-in. The results of Logout and Relogin are dropped, so S_OK does not mean that they
// succeeded.
HRESULT CIMCenter::ChangeStatus(WORD status) {
  if (m_nLoginSuccTimes == 0) return E_FAIL;
  if (status == 0) {
    (void)Logout(ImLogoutReason::kStatusOffline);
    return S_OK;
  }
  if (IsOnline()) {
    ComPtr<IContactStatusMgr> statuses;
    ComPtr<IContactSelfStatus> self;
    if (!CsCmd::GetService(statuses.put()) || !statuses || FAILED(statuses.as(self)) || !self) return E_FAIL;
    (void)self->ChangeSelfStatus(status);
    return S_OK;
  }
  // Relogin is passed no status, so the wanted one is stored before the call.
  m_wStatus_Login = status;
  (void)Relogin(m_statusChangeSink.get());
  return S_OK;
}

HRESULT CIMCenter::OnPowerEvent(LONG resume) {
  if (m_nLoginSuccTimes == 0) return S_OK;
  if (SigningIn()) {
    // A sign-in under way is cancelled on sleep; on wake it is left to run and only logged.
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
  // With status 0 or 255 there is no session to put to sleep, and m_wStatus_Login keeps its
  // earlier value.
  if (status == 0 || status == 255) return S_OK;
  m_wStatus_Login = status;
  (void)ChangeStatus(0);
  SessionLog::Write(SessionLog::kNormal, u"IMCenter", u"%s", u"收到休眠事件，推出登录");
  return S_OK;
}

// Cancelling an earlier posted call first leaves one check for several closings in quick
// succession.
HRESULT CIMCenter::OnSessionClosed() {
  // From the message queue: the connection is still telling its own sinks. Without the queue
  // it is checked at once.
  (void)Timer::CancelPostCall(PostTarget(), kSessionClosedCall);
  if (!Timer::PostCall(PostTarget(), kSessionClosedCall)) CheckClosedSession();
  return S_OK;
}

// Logout clears the running flag through StopKeepAlive, so a connection that closes because of a
// logout ends here and is not reported as a loss.
void CIMCenter::CheckClosedSession() {
  // A keep-alive already on its way ends with the connection; else one is sent now, and the
  // closed connection refuses it.
  if (!m_keepAlive->IsKeepAliveRunning() || m_keepAlive->IsPending()) return;
  SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"%s", u"会话连接已关闭，立马发心跳确认是否断线！");
  (void)m_keepAlive->SendKeepAlive();
}

HRESULT CIMCenter::OnPush(DWORD subCommand, IBaseData*, IBuffer* body) {
  if (subCommand != kKickOffPush) {
    SessionLog::Write(SessionLog::kNormal, u"DORASSERT", u"收到不认识的系统消息：%ld", LONG(subCommand));
    return E_FAIL;
  }
  ComPtr<IProtocolParseBase> codec;
  ComPtr<IBaseData> decoded;
  if (FAILED(CPacketFieldCoder::Create<CCSKickOffPushCodec>(codec.put())) || !codec || !body ||
      FAILED(codec->Decode(body, decoded.put(), nullptr)) || !decoded)
    return E_FAIL;
  // The result of reading PromptInfo is ignored: a push without that text still signs the user
  // out.
  QString prompt;
  (void)BaseData::GetStr(decoded.get(), u"PromptInfo", prompt);
  SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"%s", u"收到服务器踢下线的推送包！");
  ComPtr<CIMCenter> self(this);
  OnKickedOrNetLost(false, true, prompt);
  return S_OK;
}

void CIMCenter::OnKickedOrNetLost(bool netLost, bool kicked, const QString& text) {
  // A sink may release its reference to this object while it is being called; this one keeps the
  // object alive until the method returns.
  ComPtr<CIMCenter> self(this);
  const WORD status = OwnStatus();
  if (status != 0 && status != 255) m_wStatus_Login = status;
  if (kicked) {
    (void)Logout(ImLogoutReason::kKicked);
    SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"%s", u"Logout, 俺被踢下线了！");
    ForEachEventSink<IAudioCenterEventSink>([](IAudioCenterEventSink* s) { (void)s->OnEvent(kAudioEventKicked); });
    BStr prompt(text);
    ForEachEventSink<IIMNetEventSink>([&](IIMNetEventSink* s) { (void)s->OnKicked(prompt.get()); });
    return;
  }
  if (!netLost) return;
  (void)Logout(ImLogoutReason::kNetLost);
  SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"%s", u"Logout, 检测到网络断开！");
  // The sinks share this one answer. If it is non-zero after the last of them, a sign-in starts at
  // once; at 0 the session stays down.
  LONG relogin = 0;
  ForEachEventSink<IIMNetEventSink>([&](IIMNetEventSink* s) { (void)s->OnNetLost(&relogin); });
  if (relogin) (void)Relogin(nullptr);
}

// Starts no sign-in itself and stays silent while one is already running.
void CIMCenter::OnNetRestored() {
  if (SigningIn() || m_nLoginSuccTimes == 0) return;
  ComPtr<CIMCenter> self(this);
  ForEachEventSink<IIMNetEventSink>([](IIMNetEventSink* s) {
    LONG reserved = 0;
    (void)s->OnNetRestored(&reserved);
  });
  SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"%s", u"网络恢复，抛给上层去管理");
}
