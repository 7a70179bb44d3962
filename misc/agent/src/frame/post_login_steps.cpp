#include "frame/post_login_steps.h"

namespace sundrix {

const std::array<PostLoginSteps::Row, PostLoginSteps::kCount>& PostLoginSteps::Table() {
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

std::vector<UINT> PostLoginSteps::Select(DWORD account, bool relogin) {
  const DWORD selector = relogin ? kRelogin : kFresh;
  std::bitset<kCount>& started = m_started[account];
  std::vector<UINT> steps;
  for (UINT step = 0; step < kCount; ++step) {
    const Row& row = Table()[step];
    if (!(row.flags & selector)) continue;
    if ((row.flags & kOnce) && started[step]) continue;
    started[step] = true;
    steps.push_back(step);
  }
  return steps;
}

}  // namespace sundrix
