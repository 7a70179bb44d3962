// The ordered end of the program, and the state other modules ask of it.
#pragma once

#include "frame/module_services.h"
#include "frame/sundrix_object.h"
#include "interfaces/sundrix.h"
#include "interfaces/timer_sink.h"
#include "port/visibility.h"
#include "shared/owner_sinks.h"

namespace sundrix {

inline constexpr CLSID CLSID_CExitFlow = "{BEA10A4E-2649-4B96-9923-88616F7D4B73}"_guid;

class ZV_TEST_API CExitFlow : public SundrixObject<CExitFlow, IdleIMObject, DispatchStub<IExitFlow>> {
 public:
  CExitFlow();

  HRESULT Exit() override;
  HRESULT IsExiting(DWORD* exiting) override;
  HRESULT IsHomedeckInvalid(DWORD* invalid) override;
  HRESULT SetHomedeckWnd(HWND window) override;

  // The one-shot timer after Exit: ends a message loop that ran inside a modal loop when
  // the first quit arrived.
  HRESULT PostQuitAgain(UINT timer);

  void SetEnvironment(ModuleEnvironment environment) { m_env = std::move(environment); }

 protected:
  ~CExitFlow() override;
  template <typename, typename, typename...>
  friend class ::ComObject;

 private:
  void PostQuit();

  ModuleEnvironment m_env = ModuleEnvironment::Platform();
  DWORD m_exiting = 0;
  HWND m_homedeck = nullptr;
  ComPtr<OwnerTimerSink<CExitFlow>> m_timerSink;
};

}  // namespace sundrix
