/*
 * Checks the lecture notice dialog: the two lines it builds from a group, a teacher and a board,
 * the places of its buttons, what OK does, and a modal run through the manager's interface. Notice
 * data is set before the window is created or run, and setting it again while the window is open
 * replaces the lines. Names and chat sessions come from a fake state that the fixture shares with
 * every core it makes, so the tests can steer the dialog and read what it asked for.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include "events/teach_sys_msg_dlg.h"
#include "events_fakes.h"
#include "manager/dialog_templates.h"
#include "manager/shell_hosts.h"

using namespace Qt::StringLiterals;
using namespace events_test;

namespace {

ComPtr<IBaseData> LessonNotice(DWORD group, DWORD teacher, const QString& board) {
  ComPtr<IBaseData> notice = NewData();
  (void)notice->SetDword(u"dwGroupId", group);
  (void)notice->SetDword(u"dwTeacherUin", teacher);
  (void)notice->SetStr(u"strRoomBoard", BaseData::Wide(board));
  return notice;
}

// A missing control gives a marker text, so the comparison fails readably instead of following a
// null pointer.
QString ItemText(CWnd& dialog, int id) {
  CWnd* item = dialog.GetDlgItem(id);
  return item ? item->GetWindowText() : u"(missing)"_s;
}

// Only contact 20001 has a name here, which lets a test use 20002 to see the fallback. Since a
// dialog takes ownership of its core, core() makes a new one each time, all over the same state.
class TeachSysMsgDlgTest : public ::testing::Test {
 protected:
  TeachSysMsgDlgTest() {
    state->groupNames[801] = u"价值投资"_s;
    state->contactNames[20001] = u"张老师 %s"_s;
    state->serve<IChatSessionMgr>(sessions.get());
  }
  std::unique_ptr<EventCore> core() { return std::make_unique<FakeEventCore>(state); }

  std::shared_ptr<FakeEventCore::State> state = std::make_shared<FakeEventCore::State>();
  ComPtr<FakeChatSessions> sessions = FakeChatSessions::Make();
};

TEST_F(TeachSysMsgDlgTest, ShowsTitleAndTopicAndPlacesItsButtons) {
  CDlgTeachSysMsg dialog(core(), nullptr);
  dialog.SetNotice(LessonNotice(801, 20001, u"<b>均线</b>"_s).get(), FALSE);
  ASSERT_TRUE(dialog.Create(homedeck::templates::kLectureNotice, nullptr));

  // Names are joined as they are: a "%s" in a name stays text.
  EXPECT_EQ(ItemText(dialog, homedeck::events::kIdTeachTitle), u"群(价值投资)的 张老师 %s 发起讲课"_s);
  // Markup in the board name must appear as typed, not be rendered or stripped.
  EXPECT_EQ(ItemText(dialog, homedeck::events::kIdTeachTopic), u"课堂主题: <b>均线</b>"_s);
  EXPECT_EQ(dialog.GetWindowText(), u"课堂发起通知"_s);

  CRect client;
  dialog.GetClientRect(&client);
  CRect cancel;
  CRect ok;
  dialog.GetDlgItem(IDCANCEL)->GetWindowRect(&cancel);
  dialog.GetDlgItem(IDOK)->GetWindowRect(&ok);
  // GetWindowRect gives screen coordinates, so both rectangles are converted before they are
  // compared with the client area.
  dialog.ScreenToClient(&cancel);
  dialog.ScreenToClient(&ok);
  // Cancel is 70 wide (77 - 7) and 24 high (29 - 5), set in from the bottom right corner. OK has
  // the same size (74 - 4 wide) and ends 4 to the left of Cancel.
  EXPECT_EQ(cancel, CRect(client.right - 77, client.bottom - 29, client.right - 7, client.bottom - 5));
  EXPECT_EQ(ok, CRect(cancel.left - 74, cancel.top, cancel.left - 4, cancel.bottom));
  dialog.DestroyWindow();
}

TEST_F(TeachSysMsgDlgTest, ASecondNoticeReplacesBothLinesOfTheOpenOne) {
  CDlgTeachSysMsg dialog(core(), nullptr);
  dialog.SetNotice(LessonNotice(801, 20001, u"均线"_s).get(), FALSE);
  ASSERT_TRUE(dialog.Create(homedeck::templates::kLectureNotice, nullptr));

  dialog.SetNotice(LessonNotice(801, 20002, u"量价"_s).get(), TRUE);
  // Contact 20002 has no name in the state, so its number stands in the title.
  EXPECT_EQ(ItemText(dialog, homedeck::events::kIdTeachTitle), u"群(价值投资)的 20002 发起讲课"_s);
  EXPECT_EQ(ItemText(dialog, homedeck::events::kIdTeachTopic), u"课堂主题: 量价"_s);
  EXPECT_EQ(dialog.Teacher(), 20002u);
  dialog.DestroyWindow();
}

TEST_F(TeachSysMsgDlgTest, OkJoinsTheLessonInTheGroupWindowAndCloses) {
  CDlgTeachSysMsg dialog(core(), nullptr);
  dialog.SetNotice(LessonNotice(801, 20001, u"均线"_s).get(), FALSE);
  ASSERT_TRUE(dialog.Create(homedeck::templates::kLectureNotice, nullptr));
  // Shown first, so that the visibility check after OK can only pass if OK hid the window.
  dialog.ShowWindow(SW_SHOW);

  dialog.OnOK();
  EXPECT_EQ(sessions->opened, (std::vector<std::pair<DWORD, LONG>>{{801, kChatSessionGroup}}));
  ASSERT_TRUE(sessions->fakeAt(801, kChatSessionGroup));
  EXPECT_EQ(sessions->fakeAt(801, kChatSessionGroup)->actions, std::vector<int>{kChatActionJoinLesson});
  EXPECT_FALSE(dialog.IsWindowVisible());
  dialog.DestroyWindow();
}

TEST_F(TeachSysMsgDlgTest, OkWithoutChatSessionsKeepsTheNoticeOpen) {
  // Takes away the chat session service the fixture registered, so OK has no group window to open
  // and must leave the notice standing.
  state->services.clear();
  CDlgTeachSysMsg dialog(core(), nullptr);
  dialog.SetNotice(LessonNotice(801, 20001, u"均线"_s).get(), FALSE);
  ASSERT_TRUE(dialog.Create(homedeck::templates::kLectureNotice, nullptr));
  dialog.ShowWindow(SW_SHOW);
  dialog.OnOK();
  EXPECT_TRUE(dialog.IsWindowVisible());
  dialog.DestroyWindow();
}

TEST_F(TeachSysMsgDlgTest, TheManagersNoticeRunsModallyUntilCancelled) {
  std::unique_ptr<homedeck::LectureNotice> notice = homedeck::events::NewTeachNotice(core(), nullptr);
  EXPECT_EQ(notice->Window(), nullptr);
  notice->SetData(LessonNotice(801, 20001, u"均线"_s).get(), false);
  QString seen;
  // RunModal blocks, so the steps are queued beforehand and run inside its event loop. The topic
  // is copied to seen while the window is still there, and Cancel then lets RunModal return
  // IDCANCEL.
  QTimer::singleShot(0, [&] {
    ASSERT_NE(notice->Window(), nullptr);
    notice->SetData(LessonNotice(801, 20001, u"第二课"_s).get(), true);
    seen = ItemText(*notice->Window(), homedeck::events::kIdTeachTopic);
    notice->Cancel();
  });
  EXPECT_EQ(notice->RunModal(), IDCANCEL);
  EXPECT_EQ(seen, u"课堂主题: 第二课"_s);
  // The window is given up by CleanUp, after which Window() is null again as it was before the
  // run.
  notice->CleanUp();
  EXPECT_EQ(notice->Window(), nullptr);
}

}  // namespace
