// The one call-back object of the reconnection: timers, the connection and login events and
// the relogin's result, forwarded until the manager detaches it.
#pragma once

#include "interfaces/callback_sinks.h"
#include "interfaces/im_center.h"
#include "interfaces/timer_sink.h"
#include "reconnect/reconnect_mgr.h"

namespace notibar {

class CReconnectSink final
    : public ComObject<CReconnectSink, SingleThreadCount, ITimerSink, IIMNetEventSink, IIMLoginEventSink, ISinkHelper> {
 public:
  explicit CReconnectSink(CReconnectMgr* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }

  HRESULT OnTimer(UINT id) override { return m_owner ? m_owner->OnTimer(id) : 0; }
  HRESULT OnKicked(BSTR) override { return 0; }
  HRESULT OnNetLost(LONG*) override { return m_owner ? m_owner->OnNetLost() : 0; }
  HRESULT OnNetRestored(LONG* relogin) override { return m_owner ? m_owner->OnNetRestored(relogin) : 0; }
  HRESULT OnLoginStart() override { return 0; }
  HRESULT OnLoginEnd() override { return 0; }
  HRESULT OnLoginSucc(LONG, LONG) override { return m_owner ? m_owner->OnLoginSucc() : 0; }
  HRESULT OnResult(LONG code, IBaseData* data) override { return m_owner ? m_owner->OnReloginResult(code, data) : 0; }

 private:
  ~CReconnectSink() = default;
  CReconnectMgr* m_owner;
};

}  // namespace notibar
