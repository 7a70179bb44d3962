/*
 * Runs a heartbeat timer and a network check through one timer sink and turns what they find into
 * calls on the owner. m_netBroken is the state they share: ReportBreak sets it, and Reset or a
 * working network clears it. The network check reports only a change against that flag, so a
 * steady state stays silent.
 */
#include "tunnel_keeper.h"

#include "common/timer.h"
#include "kernel/cs_request.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "shared/owner_sinks.h"
#include "stock_log.h"
#include "stock_packets.h"

namespace stock {

CTunnelKeeper::CTunnelKeeper(ITunnelKeeperOwner* owner, std::function<bool()> networkUp)
    : m_owner(owner),
      m_networkUp(std::move(networkUp)),
      m_timer(OwnerTimerSink<CTunnelKeeper>::Make(this, &CTunnelKeeper::OnTimer)),
      m_replySink(CSReplyAdapter<CTunnelKeeper>::Make(this, &CTunnelKeeper::OnHeartbeatReply,
                                                      &CTunnelKeeper::OnHeartbeatTimeOut)) {}

CTunnelKeeper::~CTunnelKeeper() {
  (void)Timer::KillTimer(m_timer.get(), 0);
  // Both sinks are reference counted and point back here, so a late timer tick or heartbeat reply
  // must no longer reach the destroyed keeper.
  m_timer->Detach();
  m_replySink->Detach();
}

void CTunnelKeeper::Reset() {
  m_netBroken = false;
  // A running timer is left alone, so repeated calls do not restart its 2 seconds. If SetTimer
  // fails, m_diagnosing stays false and the next Reset tries again.
  if (!m_diagnosing) m_diagnosing = Timer::SetTimer(kDiagnosisMs, m_timer.get(), kDiagnosisTimer);
}

HRESULT CTunnelKeeper::StartHeartbeat(WORD seconds) {
  StopHeartbeat();
  // Seconds become milliseconds: 60 gives 60000, and the largest WORD, 65535, gives 65535000,
  // which still fits a UINT.
  return Timer::SetTimer(UINT(seconds) * 1000, m_timer.get(), kHeartbeatTimer) ? S_OK : E_FAIL;
}

void CTunnelKeeper::StopHeartbeat() { (void)Timer::KillTimer(m_timer.get(), kHeartbeatTimer); }

void CTunnelKeeper::StopDiagnosis() {
  if (!m_diagnosing) return;
  (void)Timer::KillTimer(m_timer.get(), kDiagnosisTimer);
  m_diagnosing = false;
}

HRESULT CTunnelKeeper::InternalRaiseNetbroken() {
  if (!m_diagnosing) {
    StockTrace(u"InternalRaiseNetbroken 诊断服务已经停止了，忽略激发！");
    return 1;
  }
  if (m_netBroken) {
    StockTrace(u"InternalRaiseNetbroken 已经Netbroken了，忽略激发！");
    return 1;
  }
  StockLog(u"连接被关闭事件, 自动离线");
  ReportBreak();
  return 0;
}

void CTunnelKeeper::OnTimer(UINT id) {
  if (id == kHeartbeatTimer) SendHeartbeat();
  if (id == kDiagnosisTimer) Diagnose();
}

void CTunnelKeeper::SendHeartbeat() {
  ComPtr<IBaseData> request;
  ComPtr<IProtocolParseBase> desc;
  bool sent = CsCmd::MakeCmdData(SKT_HEARTBEAT, 0, request.Put()) &&
              SUCCEEDED(CPacketFieldCoder::Create<CHeartbeatPacket>(desc.Put()));
  if (sent) {
    (void)request->SetBool(u"bCsCmdNoCyrpt", TRUE);
    (void)request->SetByte(u"CS_cRetryLimit", 0);
    sent = SUCCEEDED(m_owner->Send(this, request.get(), desc.get(), m_replySink.get()));
  }
  if (!sent) ReportBreak();
}

void CTunnelKeeper::Diagnose() {
  const bool up = m_networkUp();
  // After a channel closed on a working network, the flag is set while the network is up, so the
  // next tick takes this branch and tells the owner.
  if (m_netBroken && up) {
    StockLog(u"检测到网络重新连线");
    m_netBroken = false;
    m_owner->OnNetReconnected(this);
  } else if (!m_netBroken && !up) {
    StockLog(u"检测到网络断线, 自动离线");
    ReportBreak();
  }
}

void CTunnelKeeper::ReportBreak() {
  // Set before the owner is called, so a close event raised while the owner handles the break is
  // ignored by InternalRaiseNetbroken.
  m_netBroken = true;
  m_owner->OnConnectionBroken(this, TRUE, FALSE);
}

// Heartbeat replies and time-outs change nothing: a lost tunnel shows as a closed channel.
HRESULT CTunnelKeeper::OnHeartbeatReply(IBaseData*, IBaseData*) { return 0; }
HRESULT CTunnelKeeper::OnHeartbeatTimeOut(IBaseData*) { return 0; }

}  // namespace stock
