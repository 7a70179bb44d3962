/*
 * Watches a server connection with two timers, one that sends a keep-alive and one that looks at
 * the machine's network. Both lead to SendKeepAlive, which hands the request to the owner together
 * with the reply sink, and the sink later calls OnReply or OnTimeOut. A failed send, a time-out
 * and an accepted RaiseNetbroken go through ReportBreak to the owner. m_outstanding lets one
 * request wait at a time; m_broken lasts until the next StartTimers, as a reply does not clear it.
 */
#include "media/keep_alive.h"

#include "common/timer.h"
#include "interfaces/cs_processor.h"
#include "media/keep_alive_owner.h"
#include "media/media_packets.h"
#include "media/media_requests.h"
#include "media/reply_adapter.h"
#include "network/net_helper.h"
#include "shared/base_data.h"
#include "shared/module_log.h"
#include "shared/owner_sinks.h"

namespace media {
namespace {

constexpr char16_t kTag[] = u"CCCSNPLog";

bool MachineNetworkUp() { return UtilNetWorkHelper::IsNetConnectionOK() != 0; }

}  // namespace

const KeepAliveTexts kAudioKeepAliveTexts{u"Audio Keep Alive超时了，判断为掉线",
                                          u"音频连接服务器,检测到网络断线,立马发心跳确认是否断线！",
                                          u"音频连接服务器，检测到网络断线,立马发心跳确认是否断线！"};
const KeepAliveTexts kVideoKeepAliveTexts{u"Video Keep Alive超时了，判断为掉线",
                                          u"视频连接服务器,检测到网络断线,立马发心跳确认是否断线！",
                                          u"视频连接服务器,检测到网络断线,立马发心跳确认是否断线！"};

CCsKeepAlive::CCsKeepAlive(IKeepAliveOwner* owner, const KeepAliveTexts& texts, std::function<bool()> networkUp)
    : m_owner(owner),
      m_texts(texts),
      m_networkUp(networkUp ? std::move(networkUp) : std::function<bool()>(MachineNetworkUp)),
      m_timerSink(OwnerTimerSink<CCsKeepAlive>::Make(this, &CCsKeepAlive::OnTimer)),
      m_replySink(ReplyAdapter<CCsKeepAlive>::Make(this, &CCsKeepAlive::OnReply, &CCsKeepAlive::OnTimeOut)) {}

CCsKeepAlive::~CCsKeepAlive() {
  (void)Timer::KillTimer(m_timerSink.get(), 0);
  // Detached so that a timer or a reply still on its way cannot reach the destroyed object.
  m_timerSink->Detach();
  m_replySink->Detach();
}

void CCsKeepAlive::StartTimers() {
  m_broken = false;
  // A reset drops the waiting request without a reply or a time-out, and a flag left set would
  // hold back each later keep-alive.
  m_outstanding = false;
  if (!m_checkTimerRunning)
    m_checkTimerRunning = Timer::SetTimer(kCheckIntervalMs, m_timerSink.get(), kCheckTimer) != 0;
  // Refused while it runs already: one keep-alive a minute either way.
  (void)Timer::SetTimer(kKeepAliveIntervalMs, m_timerSink.get(), kKeepAliveTimer);
}

void CCsKeepAlive::StopTimers() {
  (void)Timer::KillTimer(m_timerSink.get(), kKeepAliveTimer);
  if (m_checkTimerRunning) (void)Timer::KillTimer(m_timerSink.get(), kCheckTimer);
  m_checkTimerRunning = false;
  m_outstanding = false;
}

HRESULT CCsKeepAlive::RaiseNetbroken(LONG error) {
  // Accepted once per StartTimers: of errors 104 and 105 in a row, the first reaches the owner and
  // the second returns 1.
  if (!m_checkTimerRunning || m_broken) return 1;
  ReportBreak(QStringLiteral("RaiseNetbroken Errid = %1").arg(error));
  return 0;
}

void CCsKeepAlive::OnTimer(UINT id) {
  if (id == kKeepAliveTimer)
    SendKeepAlive();
  else if (id == kCheckTimer)
    Check();
}

void CCsKeepAlive::SendKeepAlive() {
  if (m_outstanding) return;
  ComPtr<IBaseData> request;
  ComPtr<IProtocolParseBase> coder;
  const bool made = SUCCEEDED(BuildKeepAliveRequest(request.Put())) &&
                    SUCCEEDED(CPacketFieldCoder::Create<CKeepAlivePacket>(coder.Put()));
  if (made && SUCCEEDED(m_owner->SendKeepAlive(this, request.get(), coder.get(), m_replySink.get()))) {
    m_outstanding = true;
    return;
  }
  // Building or sending failed; m_outstanding stays false, so the next timer tries again.
  ReportBreak(QStringLiteral("SendKeepAliveData Error!"));
}

HRESULT CCsKeepAlive::OnReply(IBaseData*, IBaseData*) {
  m_outstanding = false;
  return 0;
}

HRESULT CCsKeepAlive::OnTimeOut(IBaseData*) {
  m_outstanding = false;
  ModuleLog::Write(u"-", __LINE__, u"--", 2, kTag, u"%s", m_texts.timedOut);
  ReportBreak(QStringLiteral("SEND KEEP ALIVE TIMEOUT"));
  return 0;
}

void CCsKeepAlive::Check() {
  const bool networkUp = m_networkUp();
  // A changed network is not taken as a break or a recovery, it only brings a keep-alive forward.
  // This repeats at each check while the state lasts, except when a request is still outstanding.
  if (m_broken && networkUp) {
    ModuleLog::Write(u"-", __LINE__, u"--", 2, kTag, u"%s", m_texts.networkBack);
    SendKeepAlive();
  } else if (!m_broken && !networkUp) {
    ModuleLog::Write(u"-", __LINE__, u"--", 2, kTag, u"%s", m_texts.networkDown);
    SendKeepAlive();
  }
}

void CCsKeepAlive::ReportBreak(const QString& reason) {
  // Set before the owner is told, so a RaiseNetbroken from inside the callback is refused and a
  // StartTimers from there is not undone.
  m_broken = true;
  m_owner->OnConnectionBroken(this, reason);
}

}  // namespace media
