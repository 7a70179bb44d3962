#include "common/module_util.h"

#include <algorithm>
#include <vector>

namespace {

struct ExitEntry {
  LONG priority;
  ModuleUtil::ExitCallback callback;
};

// Sorted by ascending priority, equal priorities in registration order. Main thread only.
// Never destroyed: the list is still needed when Common is unloaded, after static
// destructors have run.
std::vector<ExitEntry>& ExitList() {
  static auto* list = new std::vector<ExitEntry>;
  return *list;
}

}  // namespace

namespace ModuleUtil {

int RegisterExitCallback(LONG priority, ExitCallback callback) {
  auto& list = ExitList();
  const auto at =
      std::upper_bound(list.begin(), list.end(), priority, [](LONG p, const ExitEntry& e) { return p < e.priority; });
  list.insert(at, ExitEntry{priority, callback});
  return static_cast<int>(list.size());
}

int RegisterComExitCallback(ExitCallback callback) { return RegisterExitCallback(kComExitPriority, callback); }

void ExitCom() {
  auto& list = ExitList();
  std::vector<ExitCallback> com;
  for (auto it = list.begin(); it != list.end();) {
    if (it->priority == kComExitPriority) {
      com.push_back(it->callback);
      it = list.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = com.rbegin(); it != com.rend(); ++it)
    if (*it) (*it)();
}

void ExitModule() {
  auto& list = ExitList();
  // Each entry leaves the list before it runs, so a call-back that registers another one
  // cannot make an entry run twice.
  while (!list.empty()) {
    const ExitCallback callback = list.back().callback;
    list.pop_back();
    if (callback) callback();
  }
}

LONG SetLoginUin(DWORD) { return 0; }

}  // namespace ModuleUtil

// Whatever is left runs when Common is unloaded.
__attribute__((destructor)) static void RunExitListAtUnload() { ModuleUtil::ExitModule(); }
