// The exit flow as tests watch it: exits are counted (a hook runs after each); whether the
// program is exiting and whether the main window is gone answer what the test sets. A test
// core can serve it as a component.
#pragma once

#include <functional>
#include <optional>

#include "interfaces/sundrix.h"
#include "testing/stubs/served_component.h"

namespace testing_stubs {

class FakeExitFlow final : public ComObject<FakeExitFlow, SingleThreadCount, DispatchStub<IExitFlow>, ServedComponent> {
 public:
  DWORD exiting = 0;
  std::optional<DWORD> homedeckInvalid;  // unset: no main window is stored (0 and S_FALSE)
  int exits = 0;
  std::function<void()> onExit;

  HRESULT Exit() override {
    ++exits;
    if (onExit) onExit();
    return S_OK;
  }
  HRESULT IsExiting(DWORD* out) override {
    if (!out) return E_INVALIDARG;
    *out = exiting;
    return S_OK;
  }
  HRESULT IsHomedeckInvalid(DWORD* out) override {
    if (!out) return E_INVALIDARG;
    *out = homedeckInvalid.value_or(0);
    return homedeckInvalid ? S_OK : S_FALSE;
  }
  HRESULT SetHomedeckWnd(HWND) override { return S_OK; }

 private:
  ~FakeExitFlow() = default;
};

}  // namespace testing_stubs
