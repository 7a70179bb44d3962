// The room information dialog: who may change a room, the masked password, the record handed
// to the room tree window, and its one page.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "dialogs/fold_manage_info.h"
#include "room_target.h"

using namespace Qt::StringLiterals;
using namespace lecture;
using room_dialogs_test::Fields;
using room_dialogs_test::RoomTarget;

namespace {

// Drives the room dialog through its controls and checks the record it sends to a RoomTarget
// window. Open hands the room's data over before the dialog is created, Type and Press then act on
// the fields and buttons, and OK or Cancel destroys the window, so one dialog object serves
// several openings. The target gathers messages across openings, so tests that send more than once
// clear it in between.
constexpr int kPageFields[] = {kIdRoomName,     kIdRoomPassword, kIdMicOrderTime,
                               kIdRoomMaxUsers, kIdChatInterval, kIdRoomPageButton};

class RoomInfoTest : public ::testing::Test {
 protected:
  // Opens without blocking, so the test can act on the dialog afterwards. A failed ASSERT leaves
  // only this helper; the calling test still goes on.
  void Open(DWORD room, const QString& password, bool editable) {
    dialog.SetRoomData(u"三班"_s, password, 10, 300, editable, target.m_hWnd, room);
    dialog.Open();
    ASSERT_TRUE(dialog.GetSafeHwnd());
    ASSERT_TRUE(dialog.InfoPage().GetSafeHwnd());
  }
  // Searches the inner page, whereas Press searches the outer dialog, which owns OK and Cancel.
  CWnd* Field(int id) { return dialog.InfoPage().GetDlgItem(id); }
  // The cast is unchecked, so the id must belong to an edit control.
  void Type(int id, const QString& text) { static_cast<CEdit*>(Field(id))->GetLineEdit()->setText(text); }
  void Press(int id) { dialog.GetDlgItem(id)->SendMessage(BM_CLICK); }

  RoomTarget target;
  CFoldManageInfo dialog;
};

TEST_F(RoomInfoTest, ShowsTheRoomWithItsPasswordMasked) {
  struct Case {
    QString password;
    // The window text itself is asterisks, one for each character: "secret" gives six, an empty
    // password none.
    QString shown;
  } const cases[] = {{u"secret"_s, u"******"_s}, {u""_s, u""_s}};
  for (const Case& c : cases) {
    Open(5, c.password, true);
    EXPECT_EQ(Field(kIdRoomName)->GetWindowText(), u"三班"_s);
    EXPECT_EQ(Field(kIdRoomPassword)->GetWindowText(), c.shown);
    EXPECT_EQ(Field(kIdMicOrderTime)->GetWindowText(), u"10"_s);
    EXPECT_EQ(Field(kIdRoomMaxUsers)->GetWindowText(), u"300"_s);
    EXPECT_EQ(Field(kIdChatInterval)->GetWindowText(), u""_s);
    EXPECT_EQ(static_cast<CEdit*>(Field(kIdRoomPassword))->GetLineEdit()->echoMode(), QLineEdit::Password);
    Press(IDCANCEL);
    EXPECT_FALSE(dialog.GetSafeHwnd());
  }
  EXPECT_TRUE(target.sent.empty());
}

TEST_F(RoomInfoTest, WhoMayChangeWhichField) {
  struct Case {
    const char* what;
    DWORD room;
    bool editable;
    // The name needs both the right to edit and a sub-room; room 0 keeps its name even for a
    // manager.
    bool nameEnabled;
    bool othersEnabled;
  } const cases[] = {
      {"manager, sub-room", 5, true, true, true},
      {"manager, main room keeps its name", 0, true, false, true},
      {"member", 5, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.room, u"pw"_s, c.editable);
    EXPECT_EQ(bool(Field(kIdRoomName)->IsWindowEnabled()), c.nameEnabled);
    for (int id : kPageFields) {
      if (id != kIdRoomName) {
        EXPECT_EQ(bool(Field(id)->IsWindowEnabled()), c.othersEnabled) << id;
      }
    }
    EXPECT_EQ(bool(dialog.InfoPage().IsWindowEnabled()), c.editable);
    EXPECT_FALSE(dialog.GetDlgItem(kIdUnusedButton)->IsWindowEnabled());
    Press(IDOK);
    EXPECT_FALSE(dialog.GetSafeHwnd());
    EXPECT_EQ(target.sent.size(), c.editable ? 1u : 0u) << "only managers send";
    target.sent.clear();
  }
}

TEST_F(RoomInfoTest, OkHandsTheRoomsNewSettingsToTheTree) {
  struct Case {
    const char* what;
    std::optional<QString> password;  // none: left at the mask
    QString sent;
  } const cases[] = {
      {"mask kept", std::nullopt, u"secret"_s},
      {"cleared", u""_s, u""_s},
      {"new one", u"n3w"_s, u"n3w"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    target.sent.clear();
    Open(5, u"secret"_s, true);
    Type(kIdRoomName, u"四班"_s);
    // Left alone, the field still holds asterisks, yet the record must carry "secret" and not the
    // mask.
    if (c.password) Type(kIdRoomPassword, *c.password);
    Type(kIdMicOrderTime, u"07"_s);  // filtered away
    Type(kIdMicOrderTime, u"8x"_s);
    // The record's user count keeps 16 bits, so 65537 arrives as 65537 - 65536 = 1.
    Type(kIdRoomMaxUsers, u"65537"_s);
    Type(kIdChatInterval, u"30"_s);
    Press(IDOK);
    ASSERT_EQ(target.sent.size(), 1u);
    EXPECT_EQ(target.sent[0].message, kMsgModifyRoom);
    // The chat interval travels in lParam, outside the record.
    EXPECT_EQ(target.sent[0].lParam, 30);
    EXPECT_EQ(Fields(target.sent[0].record), Fields(RoomEditRecord{5, 0, u"四班"_s, c.sent, u""_s, 8, 1}));
  }
}

TEST_F(RoomInfoTest, OnePageEachOpeningAndPickingItAgainChangesNothing) {
  // The second pass shows that reopening the same object does not add a second page.
  for (int opening = 0; opening < 2; ++opening) {
    Open(5, u""_s, true);
    EXPECT_EQ(dialog.PageCount(), 1);
    EXPECT_EQ(dialog.PageList().GetItemCount(), 1);
    EXPECT_EQ(dialog.CurrentPage(), 0);
    EXPECT_TRUE(dialog.InfoPage().IsWindowVisible());
    CRect client, page;
    dialog.GetClientRect(&client);
    dialog.InfoPage().GetWindowRect(&page);
    // GetWindowRect answers in screen coordinates; the expected insets are relative to the
    // dialog's client area.
    dialog.ScreenToClient(&page);
    EXPECT_EQ(page, CRect(client.left + 140, client.top + 35, client.right - 1, client.bottom - 37));
    // Serves as a marker: a page rebuilt or refilled by the second pick would lose this text.
    Type(kIdRoomName, u"改过"_s);
    dialog.PageList().SetCurSel(0);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(kIdPageList, BN_CLICKED),
                       reinterpret_cast<LPARAM>(dialog.PageList().m_hWnd));
    EXPECT_TRUE(dialog.InfoPage().IsWindowVisible());
    EXPECT_EQ(Field(kIdRoomName)->GetWindowText(), u"改过"_s);
    Press(IDCANCEL);
  }
}

}  // namespace
