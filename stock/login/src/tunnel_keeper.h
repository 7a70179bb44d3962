// Keeps one stock server's tunnel: a heartbeat (SKT_HEARTBEAT, no retries) on the server's
// interval, and a 2-second look at the machine's network. It reports one break per outage to
// its owner, whether a heartbeat could not be sent, the network went down or NetWork closed
// the channel, and tells the owner when the network is back. Main thread only.
#pragma once

#include <functional>

#include "port/com.h"
#include "port/visibility.h"

struct IBaseData;
struct ICSReplySink;
struct IProtocolParseBase;
template <typename Owner>
class CSReplyAdapter;

template <typename Owner>
class OwnerTimerSink;

namespace stock {

class CTunnelKeeper;

// The keeper's owner, the stock centre.
class ITunnelKeeperOwner {
 public:
  virtual void OnConnectionBroken(CTunnelKeeper* keeper, BOOL netWorkBroken, BOOL serverKickout) = 0;
  virtual void OnNetReconnected(CTunnelKeeper* keeper) = 0;
  virtual HRESULT Send(CTunnelKeeper* keeper, IBaseData* request, IProtocolParseBase* desc, ICSReplySink* sink) = 0;

 protected:
  ~ITunnelKeeperOwner() = default;
};

class ZV_TEST_API CTunnelKeeper {
 public:
  static constexpr UINT kHeartbeatTimer = 1;
  static constexpr UINT kDiagnosisTimer = 2;
  static constexpr UINT kDiagnosisMs = 2000;

  // `networkUp` tells whether the machine has a working network.
  CTunnelKeeper(ITunnelKeeperOwner* owner, std::function<bool()> networkUp);
  ~CTunnelKeeper();
  CTunnelKeeper(const CTunnelKeeper&) = delete;
  CTunnelKeeper& operator=(const CTunnelKeeper&) = delete;

  // The break is over; the diagnosis runs.
  void Reset();
  HRESULT StartHeartbeat(WORD seconds);
  void StopHeartbeat();
  void StopDiagnosis();
  // NetWork closed the channel: 1 and nothing else while the diagnosis is stopped or a break
  // is reported already, else the owner hears of it and 0.
  HRESULT InternalRaiseNetbroken();

  bool IsNetBroken() const { return m_netBroken; }
  bool IsDiagnosing() const { return m_diagnosing; }

 private:
  void OnTimer(UINT id);
  void SendHeartbeat();
  void Diagnose();
  void ReportBreak();
  HRESULT OnHeartbeatReply(IBaseData* reply, IBaseData* request);
  HRESULT OnHeartbeatTimeOut(IBaseData* request);

  ITunnelKeeperOwner* m_owner;
  std::function<bool()> m_networkUp;
  ComPtr<OwnerTimerSink<CTunnelKeeper>> m_timer;
  ComPtr<CSReplyAdapter<CTunnelKeeper>> m_replySink;
  bool m_diagnosing = false;
  bool m_netBroken = false;
};

}  // namespace stock
