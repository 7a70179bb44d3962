/*
 * Chooses the steps that a login starts by filtering a constant table with the kind of login and
 * the account's marks. Select changes nothing; the caller must report each started step through
 * MarkStarted, or a run-once step is offered again.
 */
#include "frame/post_login_steps.h"

namespace sundrix {

const std::array<PostLoginSteps::Row, PostLoginSteps::kCount>& PostLoginSteps::Table() {
  // A row's position is its step number, on which CPostLoginFlow::RunStep switches.
  static constexpr std::array<Row, kCount> rows = {{
      {0, kFresh},                       // 0 stock login
      {0, kFresh},                       // 1 own stocks
      {500, kFresh | kRelogin | kOnce},  // 2 main window
      {0, kFresh | kRelogin | kOnce},    // 3 hot keys
      {0, kFresh},                       // 4 black list
      {0, kFresh},                       // 5 tickets and server lists
      {0, kFresh},                       // 6 statuses
      {0, kFresh},                       // 7 folders
      {500, kFresh},                     // 8 own information
      {1000, kFresh | kOnce},            // 9 buddy information
      {30000, kFresh},                   // 10 nothing
      {2000, kFresh},                    // 11 stock ranking
      {500, kFresh},                     // 12 stock questions
      {500, kFresh},                     // 13 stock-question counts
      {500, kFresh},                     // 14 gifts
  }};
  return rows;
}

std::vector<UINT> PostLoginSteps::Select(DWORD account, bool relogin) const {
  const DWORD selector = relogin ? kRelogin : kFresh;
  const auto marks = m_started.find(account);
  std::vector<UINT> steps;
  for (UINT step = 0; step < kCount; ++step) {
    const Row& row = Table()[step];
    // A re-login has selector 2: row 2 with flags 7 passes, row 9 with flags 5 does not. Only
    // steps 2 and 3 can follow a re-login.
    if (!(row.flags & selector)) continue;
    // An account without an entry has started nothing, so its run-once steps pass.
    if ((row.flags & kOnce) && marks != m_started.end() && marks->second[step]) continue;
    steps.push_back(step);
  }
  return steps;
}

void PostLoginSteps::MarkStarted(DWORD account, UINT step) {
  // The check keeps the index inside the bitset. The first mark of an account creates its entry
  // with all bits clear.
  if (step < kCount) m_started[account][step] = true;
}

}  // namespace sundrix
