// Stands in for the pop-up menu runner while it lives: answers the command the test set (0:
// nothing chosen) and remembers where the menu opened and what it offered, sub-menu entries
// after their parent's.
#pragma once

#include <vector>

#include "port/ui/menu.h"

namespace testing_ui {

class RecordingMenuRunner : public port::ui::PopupMenuRunner {
 public:
  struct Entry {
    UINT id;  // 0 for a sub-menu
    bool greyed;
    bool checked;
  };

  RecordingMenuRunner() : m_previous(port::ui::setPopupMenuRunner(this)) {}
  ~RecordingMenuRunner() override { port::ui::setPopupMenuRunner(m_previous); }
  RecordingMenuRunner(const RecordingMenuRunner&) = delete;
  RecordingMenuRunner& operator=(const RecordingMenuRunner&) = delete;

  UINT answer = 0;
  std::vector<Entry> entries;  // of the latest menu
  POINT at{};
  int runs = 0;

  UINT run(CMenu& menu, POINT screen, CWnd*) override {
    ++runs;
    entries.clear();
    at = screen;
    collect(menu);
    return answer;
  }

  std::vector<UINT> ids() const {
    std::vector<UINT> all;
    for (const Entry& e : entries) all.push_back(e.id);
    return all;
  }

 private:
  void collect(CMenu& menu) {
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
      const UINT state = menu.GetMenuState(i, MF_BYPOSITION);
      if (CMenu* sub = menu.GetSubMenu(int(i))) {
        entries.push_back({0, (state & MF_GRAYED) != 0, false});
        collect(*sub);
        continue;
      }
      entries.push_back({menu.GetMenuItemID(int(i)), (state & MF_GRAYED) != 0, (state & MF_CHECKED) != 0});
    }
  }

  port::ui::PopupMenuRunner* m_previous;
};

}  // namespace testing_ui
