// What the group window tests share: the own user, the group and the fake components the
// window, its chat services and its session run on.
#pragma once

#include <vector>

#include "port/types.h"
#include "testing/ui/session_fake_components.h"
#include "testing/ui/ui_core.h"

namespace channel_testing {

inline constexpr DWORD kSelf = 10001;
inline constexpr DWORD kGroup = 50001;

inline std::vector<testing_core::CoreComponent> ChannelFakeComponents() {
  auto all = testing_ui::ChatFakeComponents();
  for (auto& c : testing_ui::ChatWindowFakeComponents()) all.push_back(c);
  for (auto& c : testing_ui::SessionFakeComponents()) all.push_back(c);
  return all;
}

}  // namespace channel_testing
