// Keeps the recent list and the local search caches in step with the relation, group and
// discussion events.
#pragma once

#include "core/peer_lookups.h"
#include "interfaces/contact_relation.h"
#include "interfaces/cross_module.h"
#include "interfaces/im_center.h"
#include "presence/component_base.h"
#include "services/service_source.h"

namespace presence {

// Declares the component that reacts to events of other modules and offers no operations of its
// own. It derives from four sink interfaces, so one object can serve as sink for discussions,
// groups, login and relations. Only the discussion, group and relation handlers defined in the
// source file do work; the inline ones merely answer with a fixed code. The service source is its
// sole state, so there is nothing to set up in OnStart or undo in OnStop.
class CCrossModuleLogic final
    : public CComponentObject<CCrossModuleLogic, DispatchStub<ICrossModuleLogic>, IDiscussEventSink, IGroupEventSink,
                              IIMLoginEventSink, IContactRelationEvt> {
 public:
  explicit CCrossModuleLogic(ServiceSource services = kernel::PlatformService) : m_services(std::move(services)) {}

  HRESULT Reserved() override { return E_NOTIMPL; }

  HRESULT OnDiscussEvent(LONG event, DWORD discussion, IUnknown* data) override;
  // S_FALSE is still a success code, so a caller that tests with SUCCEEDED does not take an
  // ignored event for an error.
  HRESULT OnDiscussOther(LONG, DWORD, IUnknown*) override { return S_FALSE; }
  HRESULT OnDiscussMessages(DWORD, IBaseArray*) override { return S_FALSE; }
  HRESULT OnGroupEvent(LONG event, DWORD group, std::uintptr_t data) override;
  HRESULT OnGroupSysMsgEvent(LONG, DWORD, IBaseData*) override { return S_FALSE; }
  HRESULT OnGroupMessages(DWORD, IBaseArray*) override { return S_FALSE; }
  HRESULT OnLoginStart() override { return S_OK; }
  HRESULT OnLoginEnd() override { return S_OK; }
  // Unlike the two login handlers above, this one answers with a failure code.
  HRESULT OnLoginSucc(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT OnRelationChanged(DWORD uin, DWORD oldType, DWORD newType) override;

  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

 private:
  ~CCrossModuleLogic() override = default;

  ServiceSource m_services;
};

}  // namespace presence
