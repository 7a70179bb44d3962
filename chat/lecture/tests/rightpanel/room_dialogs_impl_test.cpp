// The room tree's dialogs as the right panel opens them: the password prompt answers the
// tree, the create and information dialogs open for the room asked and are kept between
// openings.
#include <gtest/gtest.h>

#include <tuple>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include "../dialogs/room_target.h"
#include "dialogs/create_room_dlg.h"
#include "dialogs/fold_manage_info.h"
#include "dialogs/input_psw_dlg.h"
#include "rightpanel/room_dialogs_impl.h"
#include "testing/ui/ui_core.h"

using namespace Qt::StringLiterals;
using namespace lecture;

namespace {

class RoomDialogsImplTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core.ready());
    ASSERT_TRUE(target.CreateEx(0, {}, u"tree"_s, WS_POPUP, RECT{0, 0, 100, 100}, nullptr, 0));
  }
  // Members are destroyed in reverse order, so the dialogs go before the window they were opened
  // on, and the core goes last.
  testing_ui::UiCore core;
  CWnd target;
  ChannelRoomDialogs dialogs;
};

TEST_F(RoomDialogsImplTest, PasswordPromptAnswersWhetherTheRightPasswordWasTyped) {
  for (const auto& [word, expected] : {std::pair{u"secret"_s, true}, std::pair{u""_s, false}}) {
    const QString typed = word;
    // Queued before AskPassword, which blocks in the prompt's own event loop; the timer fires
    // inside that loop and finds the prompt as the active modal widget. Queued afterwards, nothing
    // would ever answer it.
    QTimer::singleShot(0, [&] {
      auto* dialog = dynamic_cast<CDlgInPutPsw*>(port::ui::WindowOf(QApplication::activeModalWidget()));
      ASSERT_NE(dialog, nullptr);
      if (typed.isEmpty()) {
        dialog->OnCancel();
        return;
      }
      dialog->PasswordEdit().GetLineEdit()->setText(typed);
      dialog->OnOK();
    });
    EXPECT_EQ(dialogs.AskPassword(&target, u"secret"_s), expected);
  }
}

TEST_F(RoomDialogsImplTest, CreateAndInfoDialogsOpenForTheRoomAndAreKept) {
  dialogs.ShowCreateRoom(&target, 500, 3, u"三班"_s);
  CCreateRoomDlg* create = dialogs.CreateRoomDialog();
  ASSERT_NE(create, nullptr);
  EXPECT_TRUE(create->IsWindowVisible());
  EXPECT_EQ(create->ParentRoomId(), 3u);
  // Asked again while still open, the create dialog moves on to the new parent room, from 3 to 4.
  // The information dialog behaves differently and holds on to its room until it is closed.
  dialogs.ShowCreateRoom(&target, 500, 4, u"四班"_s);
  EXPECT_EQ(dialogs.CreateRoomDialog(), create);
  EXPECT_EQ(create->ParentRoomId(), 4u);

  RoomInfo room;
  room.dwRoomId = 7;
  room.strRoomName = u"七班"_s;
  room.strPassWord = u"pw"_s;
  dialogs.ShowRoomInfo(&target, room, true);
  ASSERT_NE(dialogs.RoomInfoDialog(), nullptr);
  EXPECT_TRUE(dialogs.RoomInfoDialog()->IsWindowVisible());
}

TEST_F(RoomDialogsImplTest, AnOpenInfoDialogKeepsItsRoomWhenAnotherRoomAsks) {
  // Records the edits the dialog sends, so the test can see which room a press on OK would change.
  room_dialogs_test::RoomTarget tree;
  RoomInfo first;
  first.dwRoomId = 7;
  first.strRoomName = u"七班"_s;
  first.wMicOrderTime = 5;
  first.wRoomMaxUserCount = 50;
  RoomInfo second;
  second.dwRoomId = 8;
  second.strRoomName = u"八班"_s;
  second.wMicOrderTime = 9;
  second.wRoomMaxUserCount = 90;
  dialogs.ShowRoomInfo(&tree, first, true);
  // This call arrives while room 7 is showing and must change neither the id nor the fields.
  // Mixing the two would save the values of one room, such as 9 and 90, under the id of the other.
  dialogs.ShowRoomInfo(&tree, second, true);
  CFoldManageInfo* info = dialogs.RoomInfoDialog();
  ASSERT_NE(info, nullptr);
  info->OnOK();
  ASSERT_EQ(tree.sent.size(), 1u);
  const RoomEditRecord& saved = tree.sent[0].record;
  EXPECT_EQ(std::tuple(saved.id, saved.strRoomName, saved.wMicOrderTime, saved.wRoomMaxUserCount),
            std::tuple(DWORD(7), u"七班"_s, WORD(5), WORD(50)))
      << "the room shown is the room changed";

  // OnOK has closed the dialog, so the same request that was passed over before is now taken, and
  // the second record carries id 8.
  dialogs.ShowRoomInfo(&tree, second, true);
  info->OnOK();
  ASSERT_EQ(tree.sent.size(), 2u);
  EXPECT_EQ(tree.sent[1].record.id, 8u) << "once closed, it opens for the room asked";
  EXPECT_EQ(tree.sent[1].record.strRoomName, u"八班"_s);
}

}  // namespace
