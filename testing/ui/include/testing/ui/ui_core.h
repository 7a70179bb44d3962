// A platform core for user-interface tests: the fake services of ui_state.h, plus the
// IM centre, relation and contact status stand-ins of the sign-in fakes (own Uin, buddies).
// Constructing it empties the shared states.
#pragma once

#include <memory>

#include <QTemporaryDir>

#include "interfaces/platform_core.h"
#include "port/com.h"

namespace testing_core {
class TestCore;
}

namespace testing_ui {

class UiCore {
 public:
  explicit UiCore(DWORD selfUin = 10000);
  ~UiCore();
  UiCore(const UiCore&) = delete;
  UiCore& operator=(const UiCore&) = delete;

  bool ready() const;
  void addBuddy(DWORD uin);

 private:
  std::unique_ptr<testing_core::TestCore> m_core;
};

}  // namespace testing_ui
