// A room tree window of group 500 for the own user 10000 over a fake group the test fills,
// on a hand-driven clock, with room dialogs that answer as the test says.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "model/lecture_model.h"
#include "shared/base_data.h"
#include "testing/login/login_fakes.h"
#include "testing/manual_clock.h"
#include "testing/stubs/fake_group.h"
#include "testing/ui/session_fake_components.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"
#include "tree/room_dialogs.h"
#include "tree/room_tree_wnd.h"

namespace tree_testing {

inline constexpr DWORD kGroup = 500;
inline constexpr DWORD kSelf = 10000;
inline constexpr LONG kOk = -2;

class FakeRoomDialogs final : public lecture::RoomDialogs {
 public:
  bool passwordAnswer = true;
  bool deleteAnswer = true;
  std::vector<QString> passwordsAsked;
  int deleteQuestions = 0;
  std::vector<DWORD> infoShown;
  std::vector<DWORD> createParents;

  bool AskPassword(CWnd*, const QString& expected) override {
    passwordsAsked.push_back(expected);
    return passwordAnswer;
  }
  bool ConfirmDeleteRoom(CWnd*) override {
    ++deleteQuestions;
    return deleteAnswer;
  }
  void ShowRoomInfo(CWnd*, const lecture::RoomInfo& room, bool) override { infoShown.push_back(room.dwRoomId); }
  void ShowCreateRoom(CWnd*, DWORD, DWORD parent, const QString&) override { createParents.push_back(parent); }
};

struct Member {
  DWORD uin;
  DWORD room;
  bool admin = false;
  bool owner = false;
};

class TreeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_ui::ResetSessionState();
    testing_login::StatusState().status->selfStatus = 1;
    testing_ui::State().groups[kGroup].name = QStringLiteral("讲堂");
    group->self = kSelf;
    ASSERT_TRUE(host.CreateEx(0, {}, QStringLiteral("host"), WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 400}, nullptr, 0));
    Prepare(tree, host);
  }

  // Makes `into` a room tree of the test's group inside `parent`.
  void Prepare(CRoomTreeWnd& into, CWnd& parent) {
    into.SetGroupSource(
        [this](DWORD owner) { return owner == kGroup ? ComPtr<IGroup>(group.get()) : ComPtr<IGroup>(); });
    into.SetRoomDialogs(&dialogs);
    ASSERT_TRUE(into.CreateTree(&parent));
    into.MoveWindow(0, 0, 200, 300);
  }

  // Binds the tree and loads the rooms (number, password) and members as the side bar does.
  void Load(std::initializer_list<std::pair<DWORD, const char16_t*>> rooms, std::initializer_list<Member> members) {
    group->rooms.clear();
    for (const auto& [id, password] : rooms)
      group->rooms.push_back({id, QStringLiteral("room %1").arg(id), QString::fromUtf16(password)});
    group->members.clear();
    for (const Member& m : members) group->members.push_back({m.uin, {}, 0, m.admin, m.owner, m.room});
    Bind(tree);
  }

  // Binds a prepared tree to the group and loads what Load filled in, as the side bar does.
  static void Bind(CRoomTreeWnd& into) {
    into.BindOwner(TRUE, kGroup);
    ASSERT_EQ(into.LoadRooms(), S_OK);
    ASSERT_EQ(into.ReloadMembers(kGroup, 22), S_OK);
  }

  // The room-lesson state of `room` with the users (Uin, status) arrives.
  void EnterLesson(DWORD room, DWORD teacher, std::initializer_list<std::pair<DWORD, DWORD>> users, BYTE micMode = 0) {
    ComPtr<IBaseData> reply;
    ASSERT_TRUE(BaseData::CreateData(reply.Put()));
    (void)reply->SetDword(u"dwRoomId", room);
    (void)reply->SetDword(u"dwTeacherUin", teacher);
    (void)reply->SetByte(u"btMicMode", micMode);
    ComPtr<IBaseArray> list;
    (void)reply->CreateArray(u"arrayRoomUserList", list.Put());
    for (const auto& [uin, status] : users) {
      ComPtr<IBaseData> item;
      (void)list->CreateData(item.Put());
      (void)item->SetDword(u"dwGroupMemUin", uin);
      (void)item->SetDword(u"dwRoomUserStatus", status);
    }
    ASSERT_EQ(tree.Model()->OnRoomLessonInfoReply(kOk, kGroup, reply.get()), S_OK);
  }

  std::vector<DWORD> VisibleRoomIds() {
    (void)tree.HitTest(POINT{0, 0});
    std::vector<DWORD> ids;
    for (const lecture::VisibleRoom& room : tree.Rooms()) ids.push_back(room.node->info.dwRoomId);
    return ids;
  }

  // A client point inside display row `row` (0 the first row) at x.
  static LPARAM Row(int row, int x = 100) { return MAKELPARAM(WORD(x), WORD(2 + 26 * row + 10)); }

  void Click(LPARAM at) {
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    tree.SendMessage(WM_LBUTTONUP, 0, at);
    clock->advance(300);
  }
  void DoubleClick(LPARAM at) {
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    tree.SendMessage(WM_LBUTTONUP, 0, at);
    tree.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    tree.SendMessage(WM_LBUTTONUP, 0, at);
    clock->advance(300);
  }

  testing_ui::UiCore core{kSelf, {.extra = testing_ui::SessionFakeComponents()}};
  testing_support::ScopedManualClock clock;
  ComPtr<testing_stubs::FakeGroup> group = testing_stubs::FakeGroup::Make(kGroup);
  FakeRoomDialogs dialogs;
  CWnd host;
  CRoomTreeWnd tree;
};

}  // namespace tree_testing
