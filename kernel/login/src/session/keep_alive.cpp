/*
 * Finds out whether the connection to the server still lives, using two timers that share one
 * sink. The network check never declares a loss itself: on a suspicion it calls SendKeepAlive, and
 * a failed send or a time-out leads to ReportLost. From then on m_lost turns CheckNet round, so
 * that it waits for the network to return and OnNetOK can tell the owner.
 */
#include "keep_alive.h"

#include "common/timer.h"
#include "interfaces/im_center.h"
#include "login_codecs.h"
#include "session_log.h"
#include "session_timings.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"

using namespace Qt::StringLiterals;

// Both adapters call back into this object through a plain pointer, which is why the destructor
// has to detach them. The owner may be null; its calls are guarded.
CKeepAlive::CKeepAlive(INetStateSink* owner)
    : m_timerSink(OwnerTimerSink<CKeepAlive>::Make(this, &CKeepAlive::OnTimer)),
      m_replyAdapter(CSReplyAdapter<CKeepAlive>::Make(this, &CKeepAlive::OnReply, &CKeepAlive::OnTimeOut)),
      m_owner(owner) {}

CKeepAlive::~CKeepAlive() {
  (void)StopKeepAlive();
  StopNetCheck();
  m_replyAdapter->Detach();
  m_timerSink->Detach();
}

HRESULT CKeepAlive::StartKeepAlive() {
  if (!Timer::SetTimer(Timings().keepAliveMs, m_timerSink.get(), kKeepAliveTimer)) return E_FAIL;
  m_keepAliveRunning = true;
  return S_OK;
}

HRESULT CKeepAlive::StopKeepAlive() {
  SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"%s", u"StopKeepAlive()停止心跳！");
  m_keepAliveRunning = false;
  return Timer::KillTimer(m_timerSink.get(), kKeepAliveTimer) ? S_OK : E_FAIL;
}

// Clears m_lost even when the timer already runs: after a loss the watch goes on, and a new start
// has to switch it back from waiting for the network to checking it.
void CKeepAlive::StartNetCheck() {
  m_lost = false;
  if (m_watching) return;
  if (Timer::SetTimer(Timings().netCheckMs, m_timerSink.get(), kNetCheckTimer)) m_watching = true;
}

void CKeepAlive::StopNetCheck() {
  if (!m_watching) return;
  (void)Timer::KillTimer(m_timerSink.get(), kNetCheckTimer);
  m_watching = false;
}

void CKeepAlive::OnTimer(UINT id) {
  if (id == kKeepAliveTimer)
    (void)SendKeepAlive();
  else if (id == kNetCheckTimer)
    CheckNet();
}

// m_lost is set before the owner is called, so the state is already right if the owner starts the
// check again from inside the callback.
void CKeepAlive::ReportLost(const QString& text) {
  m_lost = true;
  if (m_owner) m_owner->OnKickedOrNetLost(true, false, text);
}

// Lets one keep-alive be under way at a time; a further call returns S_OK without sending. S_OK is
// also returned when the send fails, because the owner has then been told through ReportLost.
HRESULT CKeepAlive::SendKeepAlive() {
  if (m_pending) return S_OK;
  ComPtr<IBaseData> request;
  if (!CsCmd::MakeCmdData(5, 0, request.Put()) || !request) return E_FAIL;
  request->SetByte(u"CS_cRetryLimit", Timings().keepAliveRetryLimit);
  request->SetDword(u"CS_dwRetryInterval", Timings().keepAliveRetryIntervalSec);
  ComPtr<ICSSender> sender;
  if (!CSRequest::GetSender(sender.Put()) || !sender) return E_FAIL;
  const HRESULT hr = CSRequest::SendVia<CCSKeepAliveCodec>(sender.get(), request.get(), m_replyAdapter.get());
  if (SUCCEEDED(hr)) {
    SessionLog::Write(SessionLog::kDetail, u"CCCSNPLog", u"%s0x5-0x0", u"发送Keep Alive成功");
    // Set only after a successful send, since the reply or the time-out is what clears it.
    m_pending = true;
    return S_OK;
  }
  SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"%s", u"发送Keep Alive(0x5-0x0)失败!");
  SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"%s", u"发送Keep Alive(0x5-0x0)失败？！");
  ReportLost(u"SEND KEEP ALIVE FAILD"_s);
  return S_OK;
}

HRESULT CKeepAlive::OnReply(IBaseData*, IBaseData* request) {
  m_pending = false;
  if (!request) return E_FAIL;
  WORD command = 0;
  // A request without a readable command number counts as command 0 and is refused by the test for
  // 5.
  if (FAILED(request->GetWord(u"wCsCmdNo:", &command))) command = 0;
  if (command != 5) {
    SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"没发过这个包：wCmd=0x%x！", UINT(command));
    return E_FAIL;
  }
  SessionLog::Write(SessionLog::kDetail, u"CCCSNPLog", u"%s", u"收到Keep Alive(0x5-0x0)应答");
  return S_OK;
}

HRESULT CKeepAlive::OnTimeOut(IBaseData* request) {
  WORD command = 0;
  if (!request || FAILED(request->GetWord(u"wCsCmdNo:", &command))) command = 0;
  if (command != 5) {
    SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"没发过这个包：wCmd=0x%x！", UINT(command));
    return E_FAIL;
  }
  // Cleared before the report: the owner may sign in again from inside it, and a flag still set
  // would hold back the next keep-alive.
  m_pending = false;
  SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"%s", u"Keep Alive超时了，判断为掉线");
  ReportLost(u"SEND KEEP ALIVE TIMEOUT"_s);
  return S_OK;
}

void CKeepAlive::CheckNet() {
  if (m_lost) {
    // The return needs an answer of exactly 1, while the check further down takes only 0 as a
    // network that is down.
    if (Timings().isNetConnectionOK() == 1) {
      SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"%s", u"检测到网络连线,提示上层");
      OnNetOK();
    }
    return;
  }
  if (!Timings().isNetConnectionOK()) {
    SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"%s",
                      u"UtilNetWorkHelper--IsNetConnectionOK() 检测到网络断线,立马发心跳确认是否断线！");
    (void)SendKeepAlive();
    return;
  }
  // The network is up, so the route is compared for the session server's address. Without the
  // service or the address this check ends quietly and the next tick tries again.
  ComPtr<IIMCenter> center;
  if (!CsCmd::GetService(center.Put()) || !center) return;
  ComPtr<IBaseData> data;
  if (FAILED(center->GetSessionServerIp(data.Put())) || !data) return;
  DWORD address = 0;
  if (FAILED(data->GetDword(u"@dwSessionServerIp", &address))) return;
  if (Timings().isRouteChanged(address)) {
    SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"%s",
                      u"UtilNetWorkHelper--IsRouteChanged()检测到路由变化，立马发心跳！");
    (void)SendKeepAlive();
  }
}

void CKeepAlive::OnNetOK() {
  ++m_checkCount;
  SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"第%ld次探测到网络OK", m_checkCount);
  // The first good check only counts. The second resets the counter, ends the lost state and tells
  // the owner, so a brief return of the network is not passed on at once.
  if (m_checkCount < 2) return;
  m_checkCount = 0;
  m_lost = false;
  if (m_owner) m_owner->OnNetRestored();
}
