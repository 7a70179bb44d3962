/*
 * Checks which chats a CMainTabCtrl keeps waiting and how its two tabs blink for them. Queue
 * events come in by direct calls or through the message chain sink; the control asks its
 * MainTabSources whether a sender counts and which head picture to show. A manual clock drives the
 * blinking, so one tick is one blink step and nothing waits in real time. Results are read from
 * the waiting lists, from the blink states (0 at rest, 1 blank, 2 picture) and from pixels of the
 * painted tabs.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include <QTemporaryDir>
#include <QWidget>

#include "interfaces/msg_chain.h"
#include "port/bstr.h"
#include "testing/manual_clock.h"
#include "testing/ui/ui_core.h"
#include "window/main_tab_ctrl.h"
#include "window_test_support.h"

using namespace Qt::StringLiterals;
using window_test::fireAll;
using window_test::writePicture;

namespace {

// Four distinct colours, so the pixel at a tab's centre tells whether the bare tab, its icon or a
// head was painted last.
const QColor kTab(128, 128, 128);
const QColor kIcon(0, 0, 255);
const QColor kContactHead(0, 200, 0);
const QColor kGroupHead(200, 0, 0);

struct SourceState {
  std::map<DWORD, DWORD> relations;  // Uin -> relation type (missing: 0)
  std::set<DWORD> quietGroups;       // groups whose messages are kept back
  std::set<DWORD> quietDiscussions;
  QString contactHead;
  QString groupHead;
};

class FakeSources final : public homedeck::MainTabSources {
 public:
  explicit FakeSources(const SourceState& state) : m_state(state) {}
  DWORD RelationType(DWORD uin) override {
    const auto found = m_state.relations.find(uin);
    return found == m_state.relations.end() ? 0 : found->second;
  }
  // The sets list the exceptions, so a group or discussion that no test names does count.
  bool GroupCounts(DWORD group) override { return !m_state.quietGroups.count(group); }
  bool DiscussionCounts(DWORD number) override { return !m_state.quietDiscussions.count(number); }
  QString ContactHeadFile(DWORD) override { return m_state.contactHead; }
  // Group 0 gets a bare name for which no picture is written. The other groups share one picture,
  // so a painted head shows that some group was chosen, not which.
  QString GroupHeadFile(DWORD group) override { return group == 0 ? u"default-group.bmp"_s : m_state.groupHead; }

 private:
  // A reference, not a copy: a test can change the sources after create() and the control sees it
  // at its next question. The state must therefore outlive the control.
  const SourceState& m_state;
};

class TabParentWindow : public CWnd {
 public:
  TabParentWindow() {
    CreateEx(0, u"TabParent"_s, {}, WS_POPUP, RECT{0, 0, 300, 100}, nullptr, 0);
    ShowWindow(SW_SHOWNA);
  }
};

class MainTabCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Type 1 lets a contact wait; 30000 has type 2 and is turned away, as the queue test shows.
    sources.relations = {{20001, 1}, {20002, 1}, {30000, 2}};
    sources.contactHead = writePicture(dir.path(), u"contact.bmp"_s, 20, 20, kContactHead);
    sources.groupHead = writePicture(dir.path(), u"group.bmp"_s, 20, 20, kGroupHead);
  }
  // Tabs 0 groups and 1 contacts; `contactsImage` -1 makes tab 1 a text tab.
  void create(int contactsImage = 1) {
    tabs = std::make_unique<CMainTabCtrl>(std::make_unique<FakeSources>(sources));
    ASSERT_TRUE(tabs->SetBitmap(writePicture(dir.path(), u"tab.bmp"_s, 66, 29, kTab), {}, {}, {}));
    // Twelve 16 x 16 icons: normal, hover and selected sets four apart.
    ASSERT_TRUE(tabs->SetImageList(writePicture(dir.path(), u"icons.bmp"_s, 192, 16, kIcon), 16, 16, 0));
    tabs->SetButtonWidth(66);
    tabs->SetLockLength(0);
    // 132 is room for two tabs of 66, and the height of 29 equals that of the tab picture.
    ASSERT_TRUE(tabs->Create(&parent, CRect(0, 0, 132, 29), 6014));
    // The first item added has index 0 and is the selected one when a test starts.
    tabs->AddItem(103, u"群组"_s, 0, nullptr);
    tabs->AddItem(101, u"联系人"_s, contactsImage, nullptr);
  }
  void tick() { timers->advance(CMainTabCtrl::kBlinkPeriodMs); }
  // Grabbing paints the control in its present state. The centre lies under the icon or head when
  // there is one and shows the tab picture otherwise.
  QColor centreOf(int tab) {
    const QImage image = tabs->Widget()->grab().toImage();
    const CPoint centre = tabs->GetItemRect(tab).CenterPoint();
    return image.pixelColor(centre.x, centre.y);
  }

  // Declared first, so the manual clock is in place before the control starts a timer and is
  // destroyed after it. The sources and the parent also precede the tabs, which use both.
  testing_support::ScopedManualClock timers;
  QTemporaryDir dir;
  SourceState sources;
  TabParentWindow parent;
  std::unique_ptr<CMainTabCtrl> tabs;
};

// After the additions 20001, 20002, group 501 and discussion 77 wait. The removals take out 20001
// and 501, while the one with an empty key removes nothing, so 20002 and 77 remain.
TEST_F(MainTabCtrlTest, QueueFollowsTheMessageChain) {
  create();
  struct Step {
    bool queued;
    const char16_t* type;
    const char16_t* key;
  };
  const Step steps[] = {
      {true, u"buddy", u"20001"}, {true, u"buddy", u"20001"},   // once only
      {true, u"buddy", u"30000"},                               // a stranger never waits
      {true, u"group", u"501"},   {true, u"group", u"501"},     // once only
      {true, u"discuss", u"77"},  {true, u"Group", u"502"},     // types are exact
      {true, u"system", u"9"},    {true, u"group", u""},        // other types and no key
      {true, u"buddy", u"20002"}, {false, u"buddy", u"20001"},  // removal of one contact
      {false, u"group", u"501"},  {false, u"discuss", u""},
  };
  for (const Step& s : steps) {
    const QString type = QString::fromUtf16(s.type);
    const QString key = QString::fromUtf16(s.key);
    // Ignored input returns 0 just as accepted input does; the lists checked after the loop show
    // the difference.
    EXPECT_EQ(s.queued ? tabs->OnItemQueued(type, key) : tabs->OnItemsRemoved(type, key), 0);
  }
  EXPECT_EQ(tabs->WaitingContacts(), std::vector<DWORD>{20002});
  const std::vector<CMainTabCtrl::WaitingChat> chats{{CMainTabCtrl::kDiscussion, 77}};
  EXPECT_EQ(tabs->WaitingChats(), chats);
}

// Goes through the registered sink instead of calling the control, which proves both the
// registration and that the third argument is taken as the key.
TEST_F(MainTabCtrlTest, HearsTheMessageChainWhileItsWindowLives) {
  testing_ui::UiCore core;
  ASSERT_TRUE(core.ready());
  create();
  const BStr buddy(u"buddy"_s);
  const BStr uin(u"20001"_s);
  EXPECT_EQ(fireAll<IIMMsgChainSink>(
                [&](IIMMsgChainSink* sink) { (void)sink->OnMsgAdded(buddy.get(), nullptr, uin.get(), 1, 1); }),
            1);
  EXPECT_EQ(tabs->WaitingContacts(), std::vector<DWORD>{20001});
  (void)fireAll<IIMMsgChainSink>(
      [&](IIMMsgChainSink* sink) { (void)sink->OnMsgRemoved(buddy.get(), nullptr, uin.get(), 0, 0); });
  EXPECT_TRUE(tabs->WaitingContacts().empty());

  // Reset by hand because the core is local to this test and would otherwise be gone before the
  // fixture destroys the control.
  tabs.reset();
  EXPECT_EQ(fireAll<IIMMsgChainSink>([](IIMMsgChainSink*) {}), 0);
}

// Waiting chats are not enough to blink: the tab must also be unselected. Selecting a tab stops
// its blinking at the next tick although its chat still waits, and the tab left behind starts at
// 1. Once its last chat is removed, a tab returns to 0 at the next tick.
TEST_F(MainTabCtrlTest, UnselectedTabsBlinkAndTheSelectedOneRests) {
  create();
  (void)tabs->OnItemQueued(u"buddy"_s, u"20001"_s);
  (void)tabs->OnItemQueued(u"group"_s, u"501"_s);
  // Tab 0 is selected: only the contacts tab blinks, 1 then 2 then 1.
  std::vector<std::pair<int, int>> seen;
  for (int i = 0; i < 3; ++i) {
    tick();
    seen.emplace_back(tabs->GroupsBlinkState(), tabs->ContactsBlinkState());
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {0, 1}}));

  tabs->SelectItemByIndex(1);
  tick();
  EXPECT_EQ(tabs->ContactsBlinkState(), 0);
  EXPECT_EQ(tabs->GroupsBlinkState(), 1);
  tick();
  EXPECT_EQ(tabs->GroupsBlinkState(), 2);

  (void)tabs->OnItemsRemoved(u"group"_s, u"501"_s);
  tick();
  EXPECT_EQ(tabs->GroupsBlinkState(), 0);
}

// Selecting tab 1 leaves the groups tab free to blink, so the kept-back chats are the sole reason
// it rests. Three ticks would pass through both blink phases.
TEST_F(MainTabCtrlTest, KeptBackChatsNeverBlink) {
  sources.quietGroups = {501};
  sources.quietDiscussions = {77};
  create();
  tabs->SelectItemByIndex(1);
  (void)tabs->OnItemQueued(u"group"_s, u"501"_s);
  (void)tabs->OnItemQueued(u"discuss"_s, u"77"_s);
  for (int i = 0; i < 3; ++i) {
    tick();
    EXPECT_EQ(tabs->GroupsBlinkState(), 0);
  }
  EXPECT_EQ(centreOf(0), kIcon);
}

TEST_F(MainTabCtrlTest, BlinkAlternatesBetweenNothingAndTheSendersHead) {
  create();
  (void)tabs->OnItemQueued(u"buddy"_s, u"20001"_s);
  EXPECT_EQ(centreOf(1), kIcon);
  tick();  // blank phase: the tab's own picture without its icon
  EXPECT_EQ(centreOf(1), kTab);
  tick();  // picture phase: the contact's head
  EXPECT_EQ(centreOf(1), kContactHead);

  // The groups tab shows the last waiting group that counts.
  sources.quietGroups = {502};
  (void)tabs->OnItemQueued(u"group"_s, u"501"_s);
  (void)tabs->OnItemQueued(u"group"_s, u"502"_s);
  // The groups tab was selected until now and could not blink. Two ticks bring it through the
  // blank phase to the picture, which 501 supplies because 502, queued later, does not count.
  tabs->SelectItemByIndex(1);
  tick();
  tick();
  EXPECT_EQ(tabs->GroupsBlinkState(), 2);
  EXPECT_EQ(centreOf(0), kGroupHead);
  EXPECT_EQ(centreOf(1), kIcon);  // the selected tab rests with its icon
}

// The blink state still advances to 2 on a tab without an image; what must be missing is the
// picture. The whole tab is searched because a head could be drawn away from the centre.
TEST_F(MainTabCtrlTest, TextTabNeverShowsABlinkPicture) {
  create(-1);
  (void)tabs->OnItemQueued(u"buddy"_s, u"20001"_s);
  tick();
  tick();
  // An assertion that stops the test, since the search below would prove nothing outside the
  // picture phase.
  ASSERT_EQ(tabs->ContactsBlinkState(), 2);
  const QImage image = tabs->Widget()->grab().toImage();
  const CRect tab = tabs->GetItemRect(1);
  for (int y = tab.top; y < tab.bottom; ++y)
    for (int x = tab.left; x < tab.right; ++x) ASSERT_NE(image.pixelColor(x, y), kContactHead) << x << "," << y;
}

}  // namespace
