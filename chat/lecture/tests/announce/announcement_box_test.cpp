// The announcement box: who may edit it, what an edit hands to the parent, and how the text
// is drawn.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include <QImage>
#include <QWidget>

#include "announce/right_msg_info_dlg.h"
#include "testing/ui/recording_window.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"

using namespace Qt::StringLiterals;
using namespace lecture;
using testing_ui::RecordingWindow;

namespace {

constexpr DWORD kGroup = 500;
constexpr DWORD kSelf = 10000;

// The signed-in user is kSelf, so a test picks that user's rights through the admins and owner it
// gives AddGroup. The box is declared after its parent window and the core, and is therefore
// destroyed before them.
class AnnouncementBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(core.ready()); }
  void AddGroup(std::set<DWORD> admins, DWORD owner) {
    testing_ui::UiState::Group group;
    group.name = u"股友会"_s;
    group.members = {kSelf, 10001};
    group.admins = std::move(admins);
    group.owner = owner;
    group.notice = u"周五晚八点开课"_s;
    testing_ui::State().groups[kGroup] = group;
  }
  void Make(const RECT& rect = CRect(0, 0, 200, 80)) {
    box.SetGroupId(kGroup);
    ASSERT_TRUE(box.Create(&parent, rect));
  }

  testing_ui::UiCore core{kSelf};
  RecordingWindow parent{{kMsgBoardEdited}, {kMsgBoardEdited}};
  CChannelRightMsgInfoDlg box;
};

// In the last row the owner is kSelf, yet editing is refused, because AddGroup is skipped and the
// box finds no group to take rights from.
TEST_F(AnnouncementBoxTest, OnlyTheOwnerAndAdministratorsMayEdit) {
  struct Case {
    const char* what;
    bool group;
    std::set<DWORD> admins;
    DWORD owner;
    bool editable;
  } const cases[] = {
      {"member", true, {}, 10001, false},
      {"administrator", true, {kSelf}, 10001, true},
      {"owner", true, {}, kSelf, true},
      {"unknown group", false, {}, kSelf, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the unknown group case would still find group 500 as the owner case left it.
    testing_ui::State().groups.clear();
    if (c.group) AddGroup(c.admins, c.owner);
    CChannelRightMsgInfoDlg probe;
    probe.SetGroupId(kGroup);
    ASSERT_TRUE(probe.Create(&parent, CRect(0, 0, 200, 80)));
    // Checked before ShowGroupAnnouncement, so the button's state has to be right as soon as the
    // box is created with its group id.
    EXPECT_EQ(bool(probe.EditButton().IsWindowEnabled()), c.editable);
    probe.ShowGroupAnnouncement();
    EXPECT_EQ(probe.BoardText(), c.group ? u"周五晚八点开课"_s : u""_s);
  }
}

TEST_F(AnnouncementBoxTest, BoxTextsAndPlaces) {
  AddGroup({}, kSelf);
  Make();
  EXPECT_EQ(box.GetDlgCtrlID(), int(kAnnounceBoxId));
  EXPECT_TRUE(box.GetExStyle() & 0x00010000) << "WS_EX_CONTROLPARENT";
  box.SetBoardText(u"第三课"_s);
  EXPECT_EQ(box.BoardText(), u"第三课"_s);
  EXPECT_TRUE(box.ResetBoard());
  EXPECT_EQ(box.BoardText(), u"暂无公告"_s);
  CRect button, editor;
  box.EditButton().GetWindowRect(&button);
  box.Editor().GetWindowRect(&editor);
  // GetWindowRect gives screen coordinates; the expected places are relative to the box.
  box.ScreenToClient(&button);
  box.ScreenToClient(&editor);
  EXPECT_EQ(button, CRect(1, 14, 27, 38));
  // In the 200 by 80 box the editor keeps 5 free on the left and right (200 - 5 = 195) and 4 at
  // the bottom (80 - 4 = 76).
  EXPECT_EQ(editor, CRect(5, 15, 195, 76));
  EXPECT_EQ(box.Editor().GetLimitText(), 140u);
}

// Each case shows a text, clicks the edit button, perhaps types, and then takes the focus away,
// which ends the edit. What counts is the text after a cleared editor has been turned into one
// space, so clearing a board that already shows one space is no change.
TEST_F(AnnouncementBoxTest, LeavingTheEditorHandsAChangedTextToTheParent) {
  struct Case {
    const char* what;
    QString shown;
    std::optional<QString> typed;  // none: left unchanged
    std::vector<QString> sent;
  } const cases[] = {
      {"no change sends nothing", u"九点上课"_s, std::nullopt, {}},
      {"a new text is sent", u"九点上课"_s, u"十点上课"_s, {u"十点上课"_s}},
      {"a cleared editor sends one space", u"九点上课"_s, u""_s, {u" "_s}},
      {"cleared when it was one space already", u" "_s, u""_s, {}},
  };
  AddGroup({kSelf}, 10001);
  Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The parent and the box serve all the cases, so messages from the previous case must go
    // before the next one is counted.
    parent.messages.clear();
    box.SetBoardText(c.shown);
    box.EditButton().SendMessage(BM_CLICK);
    EXPECT_TRUE(box.Editing());
    EXPECT_TRUE(box.EditButton().Widget()->isHidden());
    EXPECT_FALSE(box.Editor().Widget()->isHidden());
    EXPECT_EQ(box.Editor().GetWindowText(), c.shown);
    if (c.typed) box.Editor().SetWindowText(*c.typed);

    box.Editor().SendMessage(WM_KILLFOCUS);
    EXPECT_FALSE(box.Editing());
    EXPECT_FALSE(box.EditButton().Widget()->isHidden());
    EXPECT_TRUE(box.Editor().Widget()->isHidden());
    std::vector<QString> sent;
    for (const auto& message : parent.messages) {
      EXPECT_EQ(message.lParam, 0);
      sent.push_back(message.text);
    }
    EXPECT_EQ(sent, c.sent);
    // The box itself keeps the old text after an edit; the new one has only gone to the parent as
    // a message.
    EXPECT_EQ(box.BoardText(), c.shown) << "the room's new board brings the new text";
  }
}

// Rows of the text area that hold dark (text) pixels.
std::vector<int> InkedRows(const QImage& image) {
  // The scan starts at x = 30, to the right of the edit button, which ends at 27, and stops 5
  // short of the right edge. Rows are added from top to bottom, so front() is the highest inked
  // row and back() the lowest.
  std::vector<int> rows;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 30; x < image.width() - 5; ++x)
      if (qGray(image.pixel(x, y)) < 100) {
        rows.push_back(y);
        // One dark pixel is enough, so a row is listed once at most.
        break;
      }
  return rows;
}

// Row 33 tells the two cases apart: a single line has its ink in rows 15 to 32, while a wrapped
// text must reach below row 33.
TEST_F(AnnouncementBoxTest, LongTextsWrapInsideTheBox) {
  AddGroup({}, 10001);
  Make(CRect(0, 0, 160, 60));
  parent.ShowWindow(SW_SHOW);
  box.SetBoardText(u"短"_s);
  std::vector<int> rows = InkedRows(box.Widget()->grab().toImage());
  ASSERT_FALSE(rows.empty());
  EXPECT_GE(rows.front(), 15);
  EXPECT_LT(rows.back(), 33) << "one line";

  // Six characters twelve times make 72, too many for one line of a box 160 wide but within the
  // editor's limit of 140.
  box.SetBoardText(QString(u"长文本公告 "_s).repeated(12));
  rows = InkedRows(box.Widget()->grab().toImage());
  ASSERT_FALSE(rows.empty());
  EXPECT_GE(rows.front(), 15);
  EXPECT_GT(rows.back(), 33) << "wrapped onto further lines";
  EXPECT_LT(rows.back(), 60);
}

}  // namespace
