// The main window's group page over the fakes: a hidden parent, both lists created and shown
// at 200 × 300, window timers on the hand-driven clock, menus answered by the test.
#pragma once

#include <memory>
#include <vector>

#include "group/main_group_panel.h"
#include "group_fakes.h"
#include "lookkit/menu_xp.h"
#include "port/ui/menu.h"
#include "testing/manual_clock.h"
#include "testing/ui/recording_window.h"
#include "testing/ui/scripted_menus.h"

namespace group_test {

inline constexpr int kWidth = 200;
inline constexpr int kHeight = 300;

using testing_ui::MenuEntry;
using testing_ui::ScriptedMenus;

class PanelFixture {
 public:
  PanelFixture() : parent({WM_NCLBUTTONDOWN}) {}

  // Makes the page over the state as it stands and creates both lists.
  CMainGroupPanel& open() {
    panel = std::make_unique<CMainGroupPanel>(std::make_shared<FakeGroupCore>(state),
                                              std::make_unique<RecordingCard>(card));
    panel->Create(&parent);
    panel->MoveWindow(0, 0, kWidth, kHeight);
    panel->ShowWindow(SW_SHOW);
    return *panel;
  }
  // The texts of a row's items, in order.
  std::vector<QString> texts(int folder) const {
    std::vector<QString> result;
    for (const tagListItem& item : panel->m_folders.at(std::size_t(folder)).items) result.push_back(item.text);
    return result;
  }
  const tagListItem& item(DWORD group) const {
    int folder = -1, index = -1;
    (void)panel->FindItem(group, folder, index);
    return panel->m_folders.at(std::size_t(folder)).items.at(std::size_t(index));
  }

  testing_support::ScopedManualClock timers;
  ScriptedMenus menus;
  std::shared_ptr<State> state = std::make_shared<State>();
  std::shared_ptr<RecordingCard::Log> card = std::make_shared<RecordingCard::Log>();
  testing_ui::RecordingWindow parent;
  std::unique_ptr<CMainGroupPanel> panel;
};

// Two channels: 1 (first type, priority 2) and 2 (second type, priority 1), plus channel 3
// of neither type (priority 3).
inline void AddChannels(State& state) {
  state.channels = {
      {1, QStringLiteral("我的群"), 1, 2}, {2, QStringLiteral("推荐"), 2, 1}, {3, QStringLiteral("股票"), 0, 3}};
}

}  // namespace group_test
