// A contact list that records its hooks, inside a hidden parent, over the fake services of a
// signed-in user (own Uin 10000), with window timers on the hand-driven clock.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QCursor>
#include <QImage>
#include <QString>
#include <QWidget>

#include "homedeck/contact_list_ctrl.h"
#include "port/messages.h"
#include "testing/manual_clock.h"
#include "testing/ui/recording_window.h"
#include "testing/ui/ui_core.h"

namespace list_test {

inline constexpr DWORD kSelf = 10000;
inline constexpr int kWidth = 200;
inline constexpr int kHeight = 300;

class RecordingList : public CContactListCtrl {
 public:
  std::vector<std::string> calls;
  void OnItemDblClick(int folder, int item) override { record("dblclick", {folder, item}); }
  void OnItemRClick(int x, int y, int folder, int item) override { record("rclick", {x, y, folder, item}); }
  void OnItemClick(int x, int y, int folder, int item) override { record("click", {x, y, folder, item}); }
  void OnFolderRClick(int x, int y, int folder, int item) override { record("folder-rclick", {x, y, folder, item}); }
  void OnFolderToggled(int folder) override { record("toggled", {folder}); }
  void OnBlankRClick(int x, int y) override { record("blank-rclick", {x, y}); }
  void OnItemHover(int folder, int item, int, int) override { record("hover", {folder, item}); }
  void OnItemLeave(int folder, int item, int, int) override { record("leave", {folder, item}); }
  void OnItemDropped(int from, int item, int to) override { record("dropped", {from, item, to}); }

 private:
  void record(const char* name, std::initializer_list<int> values) {
    std::string call = name;
    for (int v : values) call += ' ' + std::to_string(v);
    calls.push_back(call);
  }
};

inline LPARAM at(int x, int y) { return MAKELPARAM(WORD(SHORT(x)), WORD(SHORT(y))); }

// The list as a child of a hidden top-level window.
class ListFixture {
 public:
  explicit ListFixture(int mode = CContactListCtrl::kContactMode) : parent({WM_NCLBUTTONDOWN}) {
    list.m_listMode = mode;
    list.CreateEx(0, QStringLiteral("ContactList"), {}, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP,
                  CRect(0, 0, kWidth, kHeight), &parent, 10008);
    // Hover tracking reads the pointer: keep it away from the list unless a test moves it.
    QCursor::setPos(list.Widget()->mapToGlobal(QPoint(kWidth + 100, kHeight + 100)));
  }
  // Paints the list as it shows now.
  QImage picture() { return list.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  void send(UINT message, WPARAM wParam, int x, int y) { list.SendMessage(message, wParam, at(x, y)); }
  std::vector<std::string> takeCalls() { return std::exchange(list.calls, {}); }

  testing_support::ScopedManualClock timers;
  testing_ui::UiCore core{kSelf};
  testing_ui::RecordingWindow parent;
  RecordingList list;
};

}  // namespace list_test
