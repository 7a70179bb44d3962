// What the chat window tests share: the peer of the window and the fake components the window
// and its chat services run on.
#pragma once

#include <vector>

#include "port/types.h"
#include "testing/ui/ui_core.h"

namespace chat_window_testing {

inline constexpr DWORD kPeer = 10002;

inline std::vector<testing_core::CoreComponent> ChatWindowComponents() {
  auto components = testing_ui::ChatFakeComponents();
  for (auto& c : testing_ui::ChatWindowFakeComponents()) components.push_back(c);
  return components;
}

}  // namespace chat_window_testing
