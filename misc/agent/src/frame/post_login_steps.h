// The fixed table of the steps that follow a successful login, and which of them have been
// started. The marks are kept per account: a sign-in under another account in the same
// process runs the main-window, hot-key and buddy-information steps again.
#pragma once

#include <array>
#include <bitset>
#include <map>
#include <vector>

#include "port/types.h"
#include "port/visibility.h"

namespace sundrix {

class ZV_TEST_API PostLoginSteps {
 public:
  static constexpr UINT kCount = 15;
  // Row flags: run after a fresh login, after a re-login, only once.
  static constexpr DWORD kFresh = 1;
  static constexpr DWORD kRelogin = 2;
  static constexpr DWORD kOnce = 4;

  struct Row {
    DWORD delayMs;  // 0: run at once; otherwise handed to the task scheduler
    DWORD flags;
  };
  static const std::array<Row, kCount>& Table();

  // The steps a login of `account` starts, in table order.
  std::vector<UINT> Select(DWORD account, bool relogin) const;
  // Records that `step` ran or was accepted for later, so a run-once step is not selected again.
  void MarkStarted(DWORD account, UINT step);

 private:
  std::map<DWORD, std::bitset<kCount>> m_started;
};

}  // namespace sundrix
