// A platform core for user-interface tests: the fake services of ui_state.h, plus the
// IM centre, relation and contact status stand-ins of the sign-in fakes (own Uin, buddies).
// Constructing it empties the shared states.
#pragma once

#include <memory>

#include <QTemporaryDir>

#include "common/platform_core.h"
#include "port/com.h"

namespace port {
class Module;
}

namespace testing_ui {

class UiCore {
 public:
  explicit UiCore(DWORD selfUin = 10000);
  ~UiCore();
  UiCore(const UiCore&) = delete;
  UiCore& operator=(const UiCore&) = delete;

  bool ready() const { return m_ready; }
  void addBuddy(DWORD uin);

 private:
  QTemporaryDir m_dir;
  std::unique_ptr<port::Module> m_common;
  ComPtr<IIMCoreCenter> m_center;
  bool m_ready = false;
};

}  // namespace testing_ui
