// The one call-back object of the tray manager: the tray icon's mouse messages, its timer,
// Kernel's status, chain and login events and the data route. It forwards each to the manager
// until the manager detaches it.
#pragma once

#include "interfaces/contact_status.h"
#include "interfaces/data_route.h"
#include "interfaces/im_center.h"
#include "interfaces/msg_chain.h"
#include "interfaces/timer_sink.h"
#include "interfaces/tray.h"
#include "manager/notibar_mgr.h"
#include "port/com.h"

namespace notibar {

class CNotibarMgrSink final
    : public ComObject<CNotibarMgrSink, SingleThreadCount, ITrayIconSink, ITimerSink, IContactIMStatusEvt,
                       IIMMsgChainSink, IIMLoginEventSink, IIMDataRouteReceiver> {
 public:
  explicit CNotibarMgrSink(CDORNotibarMgr* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }

  HRESULT OnTrayNotify(UINT iconId, UINT message) override {
    return m_owner ? m_owner->OnTrayNotify(iconId, message) : 0;
  }
  HRESULT OnTimer(UINT id) override { return m_owner ? m_owner->OnTimer(id) : 0; }
  HRESULT OnContactIMStatusEvt(LONG event, DWORD uin, IBaseData* record) override {
    return m_owner ? m_owner->OnContactIMStatusEvt(event, uin, record) : 0;
  }
  HRESULT OnMsgAdded(BSTR mainType, BSTR subType, BSTR key, DWORD number, DWORD count) override {
    return m_owner ? m_owner->OnMsgAdded(mainType, subType, key, number, count) : 0;
  }
  HRESULT OnMsgRemoved(BSTR mainType, BSTR subType, BSTR key, DWORD number, DWORD count) override {
    return m_owner ? m_owner->OnMsgRemoved(mainType, subType, key, number, count) : 0;
  }
  HRESULT OnLoginStart() override { return 0; }
  HRESULT OnLoginEnd() override { return m_owner ? m_owner->OnLoginEnd() : 0; }
  HRESULT OnLoginSucc(LONG, LONG) override { return m_owner ? m_owner->OnLoginSucc() : 0; }
  HRESULT OnRouteData(LPCWSTR route, IBaseData* data, IUnknown* extra) override {
    return m_owner ? m_owner->OnRouteData(route, data, extra) : 0;
  }

 private:
  ~CNotibarMgrSink() = default;
  CDORNotibarMgr* m_owner;
};

}  // namespace notibar
