// The create-room dialog: what reaches the room tree window, what is refused, and the
// dialog's window from one opening to the next.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTimer>

#include "dialogs/create_room_dlg.h"
#include "dialogs/del_room_dlg.h"
#include "room_target.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"

using namespace Qt::StringLiterals;
using namespace lecture;
using room_dialogs_test::Fields;
using room_dialogs_test::RoomTarget;

namespace {

constexpr DWORD kGroup = 500;

// Each test starts with the dialog open for group 500 and parent room 3. The target window is
// declared before the dialog that holds its handle, so it outlives the dialog.
class CreateRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core.ready());
    dialog.SetData(kGroup, 3, u"三班"_s, target.m_hWnd);
    dialog.Open();
    ASSERT_TRUE(dialog.GetSafeHwnd());
  }
  // Typing into a field, as the user does (the field's change notification follows).
  void Type(int id, const QString& text) {
    auto* edit = static_cast<CEdit*>(dialog.GetDlgItem(id));
    // setText emits textChanged but not textEdited, so a field handler bound only to the latter
    // would not run in these tests.
    edit->GetLineEdit()->setText(text);
  }
  QString Text(int id) const { return dialog.GetDlgItem(id)->GetWindowText(); }
  void Press(int id) { dialog.GetDlgItem(id)->SendMessage(BM_CLICK); }
  // The texts of the message boxes recorded so far, in order; a test that expects one box has to
  // start from an empty list.
  std::vector<QString> BoxTexts() const {
    std::vector<QString> texts;
    for (const auto& box : testing_ui::State().homedeck->boxes) texts.push_back(box.text);
    return texts;
  }

  testing_ui::UiCore core;
  RoomTarget target;
  CCreateRoomDlg dialog;
};

TEST_F(CreateRoomTest, OpensWithTheParentNameAndOneMinute) {
  EXPECT_TRUE(dialog.IsWindowVisible());
  EXPECT_EQ(Text(kIdParentName), u"三班"_s);
  EXPECT_EQ(Text(kIdMicOrderTime), u"1"_s);
  CRect window;
  dialog.GetWindowRect(&window);
  EXPECT_EQ(window.Size(), CSize(386, 222));
  CRect client, ok, cancel;
  dialog.GetClientRect(&client);
  dialog.GetDlgItem(IDOK)->GetWindowRect(&ok);
  dialog.GetDlgItem(IDCANCEL)->GetWindowRect(&cancel);
  dialog.ScreenToClient(&ok);
  dialog.ScreenToClient(&cancel);
  // Both buttons are 70 by 24 and hang on the bottom right corner of the client area. OK ends at
  // right - 81 and Cancel starts at right - 77, which leaves a gap of 4.
  EXPECT_EQ(cancel, CRect(client.right - 77, client.bottom - 29, client.right - 7, client.bottom - 5));
  EXPECT_EQ(ok, CRect(client.right - 151, client.bottom - 29, client.right - 81, client.bottom - 5));
  // The field limits.
  EXPECT_EQ(static_cast<CEdit*>(dialog.GetDlgItem(kIdNewRoomName))->GetLimitText(), 15u);
  EXPECT_EQ(static_cast<CEdit*>(dialog.GetDlgItem(kIdNewRoomPassword))->GetLimitText(), 6u);
  EXPECT_EQ(static_cast<CEdit*>(dialog.GetDlgItem(kIdMicOrderTime))->GetLimitText(), 4u);
}

// The field is read straight after typing, so the correction must happen in the change
// notification and not wait for OK. Typing 12a3 leaves 12: the text is cut at the first character
// that is no digit, and the 3 behind it is lost too.
TEST_F(CreateRoomTest, MicrophoneOrderTimeTakesOnlyLeadingDigits) {
  struct Case {
    QString typed;
    QString shown;
  } const cases[] = {{u"0"_s, u""_s}, {u"07"_s, u""_s}, {u"12a3"_s, u"12"_s}, {u"45"_s, u"45"_s}};
  for (const Case& c : cases) {
    Type(kIdMicOrderTime, c.typed);
    EXPECT_EQ(Text(kIdMicOrderTime), c.shown) << c.typed.toStdString();
  }
}

TEST_F(CreateRoomTest, OkSendsTheTrimmedNameAndClosesCancelSendsNothing) {
  Type(kIdNewRoomName, u"  新房间 "_s);
  Type(kIdNewRoomPassword, u" ab1"_s);
  Type(kIdMicOrderTime, u"12"_s);
  Type(kIdMaxUserCount, u"70000"_s);
  Press(IDOK);
  // Stops the test here if nothing was sent, since the next lines read the first entry.
  ASSERT_EQ(target.sent.size(), 1u);
  EXPECT_EQ(target.sent[0].message, kMsgCreateRoom);
  EXPECT_EQ(target.sent[0].lParam, 0);
  // The name loses its blanks while the password keeps its leading one. The user count is cut to
  // 16 bits: 70000 - 65536 = 4464. The fifth field is a text the test never typed, so the dialog
  // supplies it.
  EXPECT_EQ(Fields(target.sent[0].record),
            Fields(RoomEditRecord{kGroup, 3, u"新房间"_s, u" ab1"_s, u"新增子群"_s, 12, WORD(70000 & 0xFFFF)}));
  EXPECT_FALSE(dialog.GetSafeHwnd()) << "closed";
  EXPECT_TRUE(BoxTexts().empty());

  // The next opening starts empty; Cancel closes without sending.
  dialog.Open();
  ASSERT_TRUE(dialog.GetSafeHwnd());
  EXPECT_EQ(Text(kIdNewRoomName), u""_s);
  EXPECT_EQ(Text(kIdNewRoomPassword), u""_s);
  EXPECT_EQ(Text(kIdMicOrderTime), u"1"_s);
  Type(kIdNewRoomName, u"别的"_s);
  Press(IDCANCEL);
  EXPECT_FALSE(dialog.GetSafeHwnd());
  // Still the one record from the earlier OK, so Cancel added none.
  EXPECT_EQ(target.sent.size(), 1u);
}

// Both cases run on the same open dialog, which works because a refusal neither closes it nor
// clears its fields. Each row breaks one rule only, so the single box expected shows which check
// refused.
TEST_F(CreateRoomTest, BlankNameOrMissingTimeIsRefusedAndTheTextsStay) {
  struct Case {
    const char* what;
    QString name;
    QString time;
    QString box;
    int focused;
  } const cases[] = {
      {"a name of blanks", u"   "_s, u"5"_s, u"群名称不能为空!"_s, kIdNewRoomName},
      {"no time", u"房间"_s, u""_s, u"麦序时间不能为空"_s, kIdMicOrderTime},
  };
  dialog.ShowWindow(SW_SHOW);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the second case would also see the box of the first, and boxes[0] would be the
    // wrong one.
    testing_ui::State().homedeck->boxes.clear();
    Type(kIdNewRoomName, c.name);
    Type(kIdNewRoomPassword, u"pw"_s);
    Type(kIdMicOrderTime, c.time);
    Press(IDOK);
    EXPECT_EQ(BoxTexts(), std::vector<QString>{c.box});
    EXPECT_TRUE(target.sent.empty());
    // Has to hold before the fields are read, as they belong to the open window.
    ASSERT_TRUE(dialog.GetSafeHwnd()) << "stays open";
    EXPECT_EQ(Text(kIdNewRoomName), c.name);
    EXPECT_EQ(Text(kIdNewRoomPassword), u"pw"_s);
    EXPECT_EQ(testing_ui::State().homedeck->boxes[0].caption, u"提示"_s);
    EXPECT_EQ(testing_ui::State().homedeck->boxes[0].kind, 1u);
  }
}

// SetData and Open on a dialog that is already open replace the stored parent room, 3 by 7, but do
// not refill the name field. The record sent by OK therefore carries 7 although the dialog still
// shows the first parent's name.
TEST_F(CreateRoomTest, ReopeningWhileOpenChangesTheParentButNotItsShownName) {
  dialog.SetData(kGroup, 7, u"七班"_s, target.m_hWnd);
  dialog.Open();
  EXPECT_EQ(Text(kIdParentName), u"三班"_s);
  Type(kIdNewRoomName, u"新"_s);
  Press(IDOK);
  ASSERT_EQ(target.sent.size(), 1u);
  EXPECT_EQ(target.sent[0].record.parentRoomId, 7u);
}

TEST(DeleteRoomDialog, OnlyOkConfirms) {
  struct Case {
    const char* what;
    int pressed;  // 0: the frame's close button
    INT_PTR result;
  } const cases[] = {{"OK", IDOK, IDOK}, {"Cancel", IDCANCEL, IDCANCEL}, {"closed", 0, IDCANCEL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDelRoom dialog;
    // DoModal blocks until the dialog ends, so the press is queued beforehand and runs from the
    // dialog's own event loop. The captured references stay valid because DoModal returns within
    // the same pass of the loop.
    QTimer::singleShot(0, [&] {
      if (c.pressed)
        dialog.GetDlgItem(c.pressed)->SendMessage(BM_CLICK);
      else
        dialog.OnBnClickedButtonClose();
    });
    // Closing by the frame's button gives IDCANCEL, the same as Cancel, so a caller need only
    // compare with IDOK.
    EXPECT_EQ(*dialog.DoModal(), c.result);
  }
}

}  // namespace
