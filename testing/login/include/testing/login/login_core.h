// A platform core for sign-in tests: Kernel's IM centre, push receiver and account lists,
// NetWork's connection manager and session sender, Storage's registry (in a temporary folder)
// and info storage, and the fake contact status, account value, history and upgrade services,
// with the balance servers of the "platform" section.
#pragma once

#include <memory>

#include <QString>

#include "interfaces/platform_core.h"
#include "port/com.h"
#include "testing/core/test_core.h"

namespace testing_login {

// Points the "platform" section's balance servers (keys 0, 1, ...) at those ports on 127.0.0.1,
// and makes the file system's root view that a core built in a test reads through.
void UseBalanceServersOnLoopback(std::initializer_list<WORD> balancePorts);

class LoginCore {
 public:
  // `balancePorts`: the configured balance servers on 127.0.0.1, keys 0, 1, ...
  // `realUpgrade`: Kernel's own upgrade starter instead of the fake one.
  explicit LoginCore(std::initializer_list<WORD> balancePorts, bool realUpgrade = false);
  ~LoginCore();

  bool ready() const { return m_ready; }
  QString folder() const { return m_core->folder(); }

  template <typename I>
  ComPtr<I> service() const {
    return m_core->service<I>();
  }
  // Registers `provider` on the extension point of `pointId`, with `config` (may be null).
  void registerSink(REFGUID pointId, IUnknown* provider, struct IBaseData* config = nullptr);

 private:
  std::unique_ptr<testing_core::TestCore> m_core;
  bool m_ready = false;
};

}  // namespace testing_login
