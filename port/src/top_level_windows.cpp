#include "port/top_level_windows.h"

#include <algorithm>
#include <mutex>

#include "port/messages.h"

namespace port {

namespace {

std::mutex g_mutex;
std::vector<HWND>& Published() {
  static std::vector<HWND> windows;
  return windows;
}

}  // namespace

void PublishTopLevelWindow(HWND window) {
  std::lock_guard lock(g_mutex);
  auto& windows = Published();
  if (window && std::find(windows.begin(), windows.end(), window) == windows.end()) windows.push_back(window);
}

void WithdrawTopLevelWindow(HWND window) {
  std::lock_guard lock(g_mutex);
  std::erase(Published(), window);
}

std::vector<HWND> TopLevelWindows() {
  std::lock_guard lock(g_mutex);
  auto& windows = Published();
  // A destroyed window's handle is never reused, so it can be dropped here.
  std::erase_if(windows, [](HWND w) { return !IsWindow(w); });
  return windows;
}

}  // namespace port
