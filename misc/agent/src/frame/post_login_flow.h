// The steps after each successful login: an extension of the login events that starts the
// downloads and services a signed-in client needs, some at once and some after a delay.
#pragma once

#include "frame/event_sink_adapter.h"
#include "frame/module_services.h"
#include "frame/post_login_steps.h"
#include "frame/sundrix_object.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/im_center.h"
#include "interfaces/platform_core.h"
#include "interfaces/timer_sink.h"
#include "port/visibility.h"
#include "shared/owner_sinks.h"

namespace sundrix {

inline constexpr CLSID CLSID_CPostLoginFlow = "{00882554-0D57-4F52-BCAB-E9EEE77F58F3}"_guid;

class ZV_TEST_API CPostLoginFlow : public SundrixObject<CPostLoginFlow, DispatchStub<IIMComponent>, IIMLoginEventSink> {
 public:
  CPostLoginFlow();

  // IIMObject, IIMComponent: the flow's login sink for the login events' point.
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  // IIMLoginEventSink: a non-zero `relogin` marks the platform's own login after a lost
  // connection. E_FAIL, and nothing run, without the task scheduler.
  HRESULT OnLoginStart() override { return S_OK; }
  HRESULT OnLoginEnd() override { return S_OK; }
  HRESULT OnLoginSucc(LONG relogin, LONG successCount) override;

  // Runs one step of the table; E_FAIL for a number outside it.
  HRESULT RunStep(UINT step);
  // The replies of the own and the buddies' information requests (their results unused).
  HRESULT OnOwnInfoArrived(LONG code, DWORD key, IBaseData* data);
  HRESULT OnBuddyInfoArrived(LONG code, IBaseData* data);

  void SetEnvironment(ModuleEnvironment environment) { m_env = std::move(environment); }

 protected:
  ~CPostLoginFlow() override;
  template <typename, typename, typename...>
  friend class ::ComObject;

 private:
  ModuleEnvironment m_env = ModuleEnvironment::Platform();
  PostLoginSteps m_steps;
  ComPtr<OwnerTimerSink<CPostLoginFlow>> m_stepSink;
  ComPtr<OwnerKeyedSink<CPostLoginFlow>> m_ownInfoSink;
  ComPtr<CEventSinkAdapter<CPostLoginFlow, ISinkHelper>> m_buddyInfoSink;
};

}  // namespace sundrix
