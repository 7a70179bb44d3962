/*
 * Creates the three chat toolbars on a hidden host window and checks, mode by mode, their
 * commands, texts, tips, sizing flags and pictures. ShownBy reads a bar's buttons into a Shown
 * that is compared with a table, Probe reaches the bar's picture lists, and ChatPicture loads a
 * skin file to compare them with. SetTexts has to run before a bar is created, because labels and
 * tips come from the platform texts. Modes are 0 buddy, 1 group, 2 temporary chat and 3
 * discussion; a mode that a bar does not know leaves it without buttons though Create succeeds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include <QStringList>

#include "port/ui/gdi.h"
#include "port/ui/image_list.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "testing/ui/chat_fakes.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"
#include "toolbars/buddy_tool_bar.h"
#include "toolbars/group_tool_bar.h"
#include "toolbars/input_quick_bar.h"
#include "toolbars/toolbar_pictures.h"

using namespace Qt::StringLiterals;

namespace {

// Every text key reads as "[key]", so tests see which key a text came from.
const QStringList kTextKeys = {u"SendFile"_s,
                               u"SendFileTip"_s,
                               u"InviteTB"_s,
                               u"InviteFriend"_s,
                               u"AIOReport"_s,
                               u"Member_Menu_Add"_s,
                               u"Teach"_s,
                               u"StartTeach"_s,
                               u"Contact"_s,
                               u"InviteGroupFriend"_s,
                               u"AskQuestion"_s,
                               u"UserAskQuestion"_s,
                               u"Settings"_s,
                               u"SomeSettings"_s,
                               u"Recharge"_s,
                               u"RechargeCenter"_s,
                               u"ExitDiscuss"_s,
                               u"ExitChatting"_s,
                               u"MemberMsg"_s,
                               u"CharFont"_s,
                               u"CharFace"_s,
                               u"PictrueTB"_s,
                               u"CatchTip"_s,
                               u"Group_Menu_MsgAccept"_s,
                               u"Group_Menu_MsgNot"_s,
                               u"ContactPutOut"_s,
                               u"ContactUndoPutOut"_s};

QString Key(const QString& key) { return u"["_s + key + u"]"_s; }

void SetTexts() {
  auto texts = testing_ui::NewData();
  // Key(key) is a temporary, so the pointer into its text is good only until the SetStr statement
  // ends.
  for (const QString& key : kTextKeys)
    (void)texts->SetStr(reinterpret_cast<LPCWSTR>(key.utf16()), reinterpret_cast<LPCWSTR>(Key(key).utf16()));
  (void)BaseConfig::SetConfigData(u"platform"_s, texts.get(), 0);
}

// Buttons the toolbar sizes from picture and text, and those with a drop-down arrow as well.
constexpr DWORD kSized = DTBB_AUTOWIDTH | DTBB_AUTOHEIGHT;
// Also serves as the mask in ShownBy, so a plain kSized button compares without the split bit and
// other flags are left out.
constexpr DWORD kSizedSplit = kSized | DTBB_SPLIT;

// What a toolbar shows, button by button.
struct Shown {
  std::vector<int> commands;
  std::vector<DWORD> sizing;  // the flags of sizing and drop-down arrow
  QStringList texts;
  QStringList tips;
};

Shown ShownBy(CDORToolBarCtrl& bar) {
  Shown shown;
  for (int i = 0; i < bar.GetButtonCount(); ++i) {
    const tagDORButtonInfo* button = bar.GetButton(i);
    QString text;
    bar.GetButtonText(i, text);
    shown.commands.push_back(button->nCommand);
    shown.sizing.push_back(button->dwFlags & kSizedSplit);
    shown.texts.append(text);
    shown.tips.append(button->strTip);
  }
  return shown;
}

// The toolbars' picture lists, by state bit.
template <typename Bar>
struct Probe : Bar {
  // The this-> is needed because m_imageLists belongs to a base that depends on the template
  // argument. The result is null when the bar has not made that list.
  CImageList* pictures(int state) const { return this->m_imageLists[std::size_t(state)]; }
  // Gives -1 for a missing list, to tell it from one that exists but is empty, such as state 3 of
  // a discussion's toolbar.
  int pictureCount(int state) const { return pictures(state) ? pictures(state)->GetImageCount() : -1; }
};

// A picture file of the chat skin as its image list would hold it.
QImage ChatPicture(const QString& name, int cx, int cy) {
  CImageList list;
  list.Create(cx, cy, 255, 1, 1);
  // Going through an image list and AddChatPictures, instead of loading the file directly, gives
  // an image that can be compared with one taken from a bar.
  talkpane::AddChatPictures(list, {name});
  return list.GetImage(0);
}

class ToolbarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTexts();
    ASSERT_TRUE(host.CreateEx(0, u""_s, u"host"_s, WS_POPUP, RECT{0, 0, 600, 200}, nullptr, 0));
  }
  void TearDown() override { host.DestroyWindow(); }

  testing_ui::UiCore core{10000, {.extra = testing_ui::ChatFakeComponents()}};
  CWnd host;
};

// Modes 0 and 2 differ only in the middle button, invite against add. Mode 3 has no buttons on
// this bar.
TEST_F(ToolbarsTest, SessionToolBarShowsTheButtonsOfItsMode) {
  struct Case {
    int mode;
    Shown shown;
  } cases[] = {
      {0,
       {{33297, 120003, 120013},
        {kSizedSplit, kSized, kSized},
        {Key(u"SendFile"_s), Key(u"InviteTB"_s), Key(u"AIOReport"_s)},
        {Key(u"SendFileTip"_s), Key(u"InviteFriend"_s), Key(u"AIOReport"_s)}}},
      {2,
       {{33297, 120009, 120013},
        {kSizedSplit, kSized, kSized},
        {Key(u"SendFile"_s), Key(u"Member_Menu_Add"_s), Key(u"AIOReport"_s)},
        {Key(u"SendFileTip"_s), Key(u"Member_Menu_Add"_s), Key(u"AIOReport"_s)}}},
      {3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Probe<CBuddyToolBar> bar;
    ASSERT_TRUE(bar.Create(&host, c.mode, RECT{0, 0, 400, 38}));
    EXPECT_EQ(bar.GetDlgCtrlID(), 59412);
    const Shown shown = ShownBy(bar);
    EXPECT_EQ(shown.commands, c.shown.commands);
    EXPECT_EQ(shown.sizing, c.shown.sizing);
    EXPECT_EQ(shown.texts, c.shown.texts);
    EXPECT_EQ(shown.tips, c.shown.tips);
    // States 0 to 2 each hold one picture per button; the mode without buttons is left out.
    for (int state = 0; state < 3 && !c.shown.commands.empty(); ++state)
      EXPECT_EQ(bar.pictureCount(state), int(c.shown.commands.size())) << state;
    bar.DestroyWindow();
  }
}

TEST_F(ToolbarsTest, SessionToolBarPicturesFollowTheMode) {
  Probe<CBuddyToolBar> bar;
  ASSERT_TRUE(bar.Create(&host, 2, RECT{0, 0, 400, 38}));
  // Pictures follow button order: index 1 is the add button, index 2 the report button. The state
  // picks the n, h or d file.
  EXPECT_EQ(bar.pictures(0)->GetImage(1), ChatPicture(u"bigtb_Add_n.bmp"_s, 39, 38));
  EXPECT_EQ(bar.pictures(1)->GetImage(1), ChatPicture(u"bigtb_Add_h.bmp"_s, 39, 38));
  EXPECT_EQ(bar.pictures(2)->GetImage(2), ChatPicture(u"report_d.bmp"_s, 39, 38));
}

// At the sizes the chat windows give them, the bars show every button and no chevron.
TEST_F(ToolbarsTest, EveryButtonFitsTheBarAtTheSizeItsWindowGivesIt) {
  enum class Kind { kSession, kGroup, kQuick };
  struct Case {
    const char* what;
    Kind kind;
    int mode;
    RECT rect;
  } const cases[] = {
      {"buddy chat toolbar", Kind::kSession, 0, {7, 42, 160, 81}},
      {"temporary chat toolbar", Kind::kSession, 2, {7, 42, 160, 81}},
      {"discussion toolbar", Kind::kGroup, 3, {7, 42, 280, 81}},
      {"teaching group toolbar", Kind::kGroup, 1, {7, 42, 370, 81}},
      // The quickbars as the chat window's quickbar row places them.
      {"buddy chat quickbar", Kind::kQuick, 0, {3, 0, 143, 28}},
      {"discussion quickbar", Kind::kQuick, 3, {3, 0, 143, 28}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The three Create calls take different arguments, so each branch works on its own type and
    // hands the bar to the common base pointer afterwards.
    std::unique_ptr<CDORToolBarCtrl> bar;
    if (c.kind == Kind::kSession) {
      auto session = std::make_unique<CBuddyToolBar>();
      ASSERT_TRUE(session->Create(&host, c.mode, c.rect));
      bar = std::move(session);
    } else if (c.kind == Kind::kGroup) {
      auto group = std::make_unique<CGroupToolBar>();
      ASSERT_TRUE(group->Create(&host, c.mode, TRUE, c.rect));
      bar = std::move(group);
    } else {
      auto quick = std::make_unique<CInputQuickBar>();
      ASSERT_TRUE(quick->Create(c.mode, 10001, &host, RECT{0, 0, 250, 25}));
      // The quickbar is created 250 wide and then shrunk to 143 - 3 = 140, so the layout after a
      // resize is what gets checked.
      quick->MoveWindow(c.rect);
      bar = std::move(quick);
    }
    // Without this a bar that came up empty would pass the loop below unchecked.
    ASSERT_GT(bar->GetButtonCount(), 0);
    CRect client;
    bar->GetClientRect(&client);
    for (int i = 0; i < bar->GetButtonCount(); ++i) {
      EXPECT_FALSE(bar->IsButtonHided(i)) << "button " << i << " overflows";
      EXPECT_LE(bar->GetButton(i)->rect.right, client.right) << i;
    }
    // DTBB_OVERFLOWED on the extend button means the chevron itself is out of view; the flag is
    // missing when it shows.
    EXPECT_TRUE(bar->ExtendButton().dwFlags & DTBB_OVERFLOWED) << "the chevron shows";
    bar->DestroyWindow();
  }
}

// In mode 1 the teaching flag puts button 120010 in front and takes the drop-down arrow from
// 120009. Mode 3 has a set of its own and mode 0 has none.
TEST_F(ToolbarsTest, GroupToolBarShowsTheButtonsOfModeAndTeachingFlag) {
  struct Case {
    int mode;
    BOOL teaching;
    std::vector<int> commands;
    std::vector<DWORD> sizing;
    QStringList tips;
  } cases[] = {
      {1,
       TRUE,
       {120010, 120003, 120009, 120007, 120012},
       {kSized, kSized, kSized, kSized, kSized},
       {Key(u"StartTeach"_s), Key(u"InviteGroupFriend"_s), Key(u"UserAskQuestion"_s), Key(u"SomeSettings"_s),
        Key(u"RechargeCenter"_s)}},
      {1,
       FALSE,
       {120003, 120009, 120007, 120012},
       {kSized, kSizedSplit, kSized, kSized},
       {Key(u"InviteGroupFriend"_s), Key(u"UserAskQuestion"_s), Key(u"SomeSettings"_s), Key(u"RechargeCenter"_s)}},
      {3,
       FALSE,
       {120007, 120003, 120006, 120013},
       {kSized, kSized, kSized, kSized},
       {Key(u"SomeSettings"_s), Key(u"InviteFriend"_s), Key(u"ExitChatting"_s), Key(u"AIOReport"_s)}},
      {0, FALSE, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.teaching);
    CGroupToolBar bar;
    ASSERT_TRUE(bar.Create(&host, c.mode, c.teaching, RECT{0, 0, 500, 38}));
    const Shown shown = ShownBy(bar);
    EXPECT_EQ(shown.commands, c.commands);
    EXPECT_EQ(shown.sizing, c.sizing);
    EXPECT_EQ(shown.tips, c.tips);
    bar.DestroyWindow();
  }
}

// Texts and tips use different keys, Teach against StartTeach for instance, so the texts are
// checked apart.
TEST_F(ToolbarsTest, GroupToolBarTextsFollowTheButtons) {
  CGroupToolBar bar;
  ASSERT_TRUE(bar.Create(&host, 1, TRUE, RECT{0, 0, 500, 38}));
  EXPECT_EQ(ShownBy(bar).texts, (QStringList{Key(u"Teach"_s), Key(u"Contact"_s), Key(u"AskQuestion"_s),
                                             Key(u"Settings"_s), Key(u"Recharge"_s)}));
}

TEST_F(ToolbarsTest, RefilledGroupToolBarKeepsThePicturesOfTheFirstFill) {
  Probe<CGroupToolBar> bar;
  ASSERT_TRUE(bar.Create(&host, 3, FALSE, RECT{0, 0, 500, 38}));
  ASSERT_EQ(bar.pictureCount(0), 4);
  EXPECT_EQ(bar.pictureCount(3), 0);  // a discussion has no disabled pictures
  // A QImage is a value, so this copy stays as it was while the list changes.
  const QImage first = bar.pictures(0)->GetImage(0);
  // Fill appends the pictures of the new mode and leaves the buttons alone: 4 + 7 = 11 pictures,
  // still 4 buttons. New pictures start at index 4, so the first four keep their indexes.
  bar.Fill(1);
  EXPECT_EQ(bar.pictureCount(0), 4 + 7);
  EXPECT_EQ(bar.pictureCount(3), 7);
  EXPECT_EQ(bar.pictures(0)->GetImage(0), first);
  EXPECT_EQ(bar.pictures(0)->GetImage(4), ChatPicture(u"Star_Teach_n.bmp"_s, 39, 38));
  // The disabled list reuses the normal settings picture.
  EXPECT_EQ(bar.pictures(3)->GetImage(6), ChatPicture(u"setting_n.bmp"_s, 39, 38));
  EXPECT_EQ(bar.GetButtonCount(), 4);
}

TEST_F(ToolbarsTest, QuickBarButtonsAndTipsFollowTheMode) {
  // Type 3 gives the accept tip. Type 4, a group with default data (50003, made by operator[]) and
  // a group that has no entry (59999) all give the other one.
  testing_ui::State().groups[50001].receiveMsgType = 3;
  testing_ui::State().groups[50002].receiveMsgType = 4;
  testing_ui::State().groups[50003];
  const QStringList common = {Key(u"CharFont"_s), Key(u"CharFace"_s), Key(u"PictrueTB"_s), Key(u"CatchTip"_s)};
  struct Case {
    int mode;
    DWORD key;
    std::vector<int> commands;
    QStringList tips;
  } cases[] = {
      {0, 10001, {1000, 1001, 1002, 1003}, common},
      {3, 70001, {1000, 1001, 1002, 1003}, common},
      {1, 50001, {1000, 1001, 1002, 1003, 1004}, common + QStringList{Key(u"Group_Menu_MsgAccept"_s)}},
      {1, 50002, {1000, 1001, 1002, 1003, 1004}, common + QStringList{Key(u"Group_Menu_MsgNot"_s)}},
      {1, 50003, {1000, 1001, 1002, 1003, 1004}, common + QStringList{Key(u"Group_Menu_MsgNot"_s)}},
      {1, 59999, {1000, 1001, 1002, 1003, 1004}, common + QStringList{Key(u"Group_Menu_MsgNot"_s)}},
      {4, 10001, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.key);
    Probe<CInputQuickBar> bar;
    ASSERT_TRUE(bar.Create(c.mode, c.key, &host, RECT{0, 0, 250, 25}));
    EXPECT_EQ(bar.GetDlgCtrlID(), 59413);
    const Shown shown = ShownBy(bar);
    EXPECT_EQ(shown.commands, c.commands);
    EXPECT_EQ(shown.tips, c.tips);
    EXPECT_EQ(shown.sizing, std::vector<DWORD>(c.commands.size(), kSized));
    // Quickbar buttons carry no text; what they do is told by the tip.
    EXPECT_EQ(shown.texts, QStringList(qsizetype(c.commands.size()), QString()));
    if (!c.commands.empty()) {
      EXPECT_EQ(bar.pictureCount(0), int(c.commands.size()));
    }
    bar.DestroyWindow();
  }
}

// This fixture's core is built without the talkpane setting component. The fifth button is still
// added, but its tip stays empty and the normal picture list is not made, so pictures(0) is null.
TEST_F(ToolbarsTest, TemporaryQuickBarWithoutSettingsStopsBeforeItsPictures) {
  Probe<CInputQuickBar> bar;
  ASSERT_TRUE(bar.Create(2, 10001, &host, RECT{0, 0, 250, 25}));
  const Shown shown = ShownBy(bar);
  EXPECT_EQ(shown.commands, (std::vector<int>{1000, 1001, 1002, 1003, 1006}));
  EXPECT_EQ(shown.tips.back(), QString());
  EXPECT_EQ(bar.pictures(0), nullptr);
}

// Stands outside the fixture because it needs a core with the setting component added. Partner
// 10005 is on the black list and gets the undo tip, 10006 gets the put-out tip.
TEST(TemporaryQuickBar, PutOutTipFollowsTheTemporaryBlackList) {
  SetTexts();
  auto components = testing_ui::ChatFakeComponents();
  components.push_back(testing_ui::TalkpaneSettingComponent());
  testing_ui::UiCore core{10000, {.extra = components}};
  testing_ui::ChatState().settings.tempBlackList = {10005};
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, u""_s, u"host"_s, WS_POPUP, RECT{0, 0, 600, 200}, nullptr, 0));
  for (const auto& [partner, tip] :
       {std::pair{10005u, Key(u"ContactUndoPutOut"_s)}, {10006u, Key(u"ContactPutOut"_s)}}) {
    Probe<CInputQuickBar> bar;
    ASSERT_TRUE(bar.Create(2, partner, &host, RECT{0, 0, 250, 25}));
    EXPECT_EQ(bar.GetButton(4)->nCommand, 1006);
    EXPECT_EQ(bar.GetButton(4)->strTip, tip) << partner;
    EXPECT_EQ(bar.pictureCount(0), 5);
    // The picture is the same for both partners; only the tip depends on the list.
    EXPECT_EQ(bar.pictures(0)->GetImage(4), ChatPicture(u"unforbiden.bmp"_s, 26, 24));
    bar.DestroyWindow();
  }
  host.DestroyWindow();
}

// Modifier bits are 1 for Shift, 2 for Ctrl and 4 for Alt, so 6 gives Ctrl+Alt and 3 gives
// Ctrl+Shift. Alt on its own is written ALT. A hot key that is off or not registered falls back to
// the plain CatchTip text.
TEST_F(ToolbarsTest, CaptureTipNamesTheCameraHotKey) {
  struct Case {
    const char* label;
    bool registered;
    BOOL off;
    DWORD modifiers;
    QString tip;
  } cases[] = {
      {"ctrl alt", true, FALSE, 6, u"Ctrl+Alt+A"_s},
      {"ctrl", true, FALSE, 2, u"Ctrl+A"_s},
      {"alt", true, FALSE, 4, u"ALT+A"_s},
      {"shift", true, FALSE, 1, u"Shift+A"_s},
      {"ctrl shift", true, FALSE, 3, u"Ctrl+Shift+A"_s},
      {"off", true, TRUE, 2, Key(u"CatchTip"_s)},
      {"unknown key", false, FALSE, 2, Key(u"CatchTip"_s)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The fake state outlives each round; without clearing, the last case would still find the key
    // of the one before.
    testing_ui::ChatState().hotKeys.clear();
    if (c.registered) testing_ui::ChatState().hotKeys[u"Camera"_s] = {c.off, c.modifiers, 'A'};
    CInputQuickBar bar;
    ASSERT_TRUE(bar.Create(0, 10001, &host, RECT{0, 0, 250, 25}));
    EXPECT_EQ(bar.BuildCaptureTip(), c.tip);
    // Create has already put the tip on the capture button, so the hot key must be set before it.
    EXPECT_EQ(bar.GetButton(3)->strTip, c.tip);
    bar.DestroyWindow();
  }
}

// SetForbidState(FALSE) puts the forbiden pictures at index 4 of states 0 to 2, and TRUE brings
// the unforbiden one back. The count stays at 5, which shows a replacement and not an addition.
TEST_F(ToolbarsTest, ForbidStateReplacesOnlyTheFifthPictureOfGroupAndTemporaryBars) {
  Probe<CInputQuickBar> group;
  ASSERT_TRUE(group.Create(1, 50001, &host, RECT{0, 0, 250, 25}));
  ASSERT_EQ(group.pictureCount(0), 5);
  const QImage font = group.pictures(0)->GetImage(0);
  EXPECT_EQ(group.pictures(0)->GetImage(4), ChatPicture(u"unforbiden.bmp"_s, 26, 24));
  group.SetForbidState(FALSE);
  EXPECT_EQ(group.pictureCount(0), 5);
  EXPECT_EQ(group.pictures(0)->GetImage(0), font);
  EXPECT_EQ(group.pictures(0)->GetImage(4), ChatPicture(u"forbiden.bmp"_s, 26, 24));
  EXPECT_EQ(group.pictures(1)->GetImage(4), ChatPicture(u"forbiden2.bmp"_s, 26, 24));
  EXPECT_EQ(group.pictures(2)->GetImage(4), ChatPicture(u"forbiden3.bmp"_s, 26, 24));
  group.SetForbidState(TRUE);
  EXPECT_EQ(group.pictures(0)->GetImage(4), ChatPicture(u"unforbiden.bmp"_s, 26, 24));

  Probe<CInputQuickBar> buddy;
  ASSERT_TRUE(buddy.Create(0, 10001, &host, RECT{0, 0, 250, 25}));
  // Comparing the list pointer as well as the count shows that the buddy bar, which has no fifth
  // button, keeps its very list and does not rebuild it.
  const CImageList* before = buddy.pictures(0);
  buddy.SetForbidState(FALSE);
  EXPECT_EQ(buddy.pictures(0), before);
  EXPECT_EQ(buddy.pictureCount(0), 4);
}

}  // namespace
