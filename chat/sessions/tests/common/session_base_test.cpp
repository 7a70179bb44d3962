// The common part over a recording group window: the display queue on the hand clock, the
// stored position, closing, and what of a received item reaches the window.
#include <gtest/gtest.h>

#include "interfaces/msg_pack.h"
#include "port/ui/winuser.h"
#include "session_fixture.h"
#include "talkpane/group_window.h"
#include "testing/ui/ui_state.h"
#include "window/chat_dlg.h"

using namespace Qt::StringLiterals;

namespace session_test {
namespace {

// The member order matters: the clock comes first, so core and session run on hand-driven time,
// and the session comes last, so it is destroyed while the other three still exist.
class SessionBaseTest : public ::testing::Test {
 protected:
  // Without settings, window positions have nowhere to be stored; the derived fixture below uses
  // that.
  explicit SessionBaseTest(bool withSettings = true) : core(10000, CoreOptions(withSettings)) {}

  // Answers a copy of the texts, and an empty list while no window has been made.
  std::vector<QString> shownTexts() const {
    return windows.newest ? windows.newest->appendedTexts : std::vector<QString>{};
  }

  testing_support::ScopedManualClock clock;
  testing_ui::UiCore core;
  GroupWindows windows;
  TestSession session{kGroup, kChatSessionGroup};
};

// Items queued together are spread out: the first shows 80 ms after the window opened, the next at
// 180 and the last at 280. The checks at 79 and 99 ms make sure none comes early.
TEST_F(SessionBaseTest, QueuedItemsShowOneByOneAt80ThenEvery100Ms) {
  ASSERT_TRUE(core.ready());
  ASSERT_EQ(session.CreateWindow(), S_OK);
  ASSERT_NE(windows.newest, nullptr);
  EXPECT_EQ(windows.newest->inits, (std::vector<std::pair<LONG, DWORD>>{{kChatSessionGroup, kGroup}}));
  for (const QString& text : {u"first"_s, u"second"_s, u"third"_s})
    ASSERT_EQ(session.QueueReceivedItem(TextItem(text, 10002).get()), S_OK);

  clock->advance(79);
  EXPECT_TRUE(shownTexts().empty());
  clock->advance(1);
  EXPECT_EQ(shownTexts(), std::vector<QString>{u"first"_s});
  clock->advance(99);
  EXPECT_EQ(shownTexts().size(), 1u);
  clock->advance(1);
  EXPECT_EQ(shownTexts().size(), 2u);
  clock->advance(100);
  EXPECT_EQ(shownTexts(), (std::vector<QString>{u"first"_s, u"second"_s, u"third"_s}));

  // An item arriving later waits at most one period.
  clock->advance(1000);
  // A second has passed with an empty queue, and the display must not have stopped for good in
  // that time.
  ASSERT_EQ(session.QueueReceivedItem(TextItem(u"late"_s, 10002).get()), S_OK);
  clock->advance(100);
  EXPECT_EQ(shownTexts().back(), u"late"_s);

  // Made again (the window raised): the display goes on.
  ASSERT_EQ(session.CreateWindow(), S_OK);
  for (const QString& text : {u"again"_s, u"more"_s})
    ASSERT_EQ(session.QueueReceivedItem(TextItem(text, 10002).get()), S_OK);
  // The last item appeared just before the window was raised, so in the old rhythm the next would
  // be due after 100 ms. Showing after 80 means that raising starts the first delay anew.
  clock->advance(80);
  EXPECT_EQ(shownTexts().back(), u"again"_s);
  clock->advance(100);
  EXPECT_EQ(shownTexts().back(), u"more"_s);
}

// The expected place is worked out from the screen size at run time with the 580x550 size of a
// group window, so the test holds on any screen that centring works on.
TEST_F(SessionBaseTest, GroupWindowIsCentredAndItsPositionStored) {
  ASSERT_EQ(session.CreateWindow(), S_OK);
  const LONG cx = GetSystemMetrics(SM_CXSCREEN);
  const LONG cy = GetSystemMetrics(SM_CYSCREEN);
  RECT placed{};
  windows.newest->window.GetWindowRect(&placed);
  EXPECT_EQ(placed.left, (cx - 580) / 2);
  EXPECT_EQ(placed.top, (cy - 550) / 2);
  EXPECT_EQ(placed.right - placed.left, 580);
  EXPECT_EQ(placed.bottom - placed.top, 550);
  // The position is stored as soon as the window is made, under the session's key; at() throws if
  // it is not there.
  const RECT stored = testing_ui::ChatState().framePositions.at(kGroup);
  EXPECT_EQ(stored.left, placed.left);
  EXPECT_EQ(stored.bottom, placed.bottom);
}

// No window is opened: the answer comes from the stored positions alone. A null result pointer is
// refused, and with nothing stored the call fails and leaves the result empty.
TEST_F(SessionBaseTest, FramePositionAnswersTheStoredRectangle) {
  ComPtr<IBaseData> position;
  EXPECT_EQ(session.GetFramePosition(nullptr), E_INVALIDARG);
  EXPECT_EQ(session.GetFramePosition(position.Put()), E_FAIL);
  EXPECT_EQ(position, nullptr);

  testing_ui::ChatState().framePositions[kGroup] = RECT{11, 22, 333, 444};
  ASSERT_EQ(session.GetFramePosition(position.Put()), S_OK);
  INT left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_EQ(position->GetInt(u"nLeft", &left), S_OK);
  ASSERT_EQ(position->GetInt(u"nTop", &top), S_OK);
  ASSERT_EQ(position->GetInt(u"nRight", &right), S_OK);
  ASSERT_EQ(position->GetInt(u"nBottom", &bottom), S_OK);
  EXPECT_EQ((std::vector<INT>{left, top, right, bottom}), (std::vector<INT>{11, 22, 333, 444}));
}

// Sinks are told twice, once while the window can still be reached and once after it is gone. Code
// that needs the window must therefore act on the first event.
TEST_F(SessionBaseTest, CloseTellsSinksAroundTheWindowsEndAndDropsTheQueue) {
  auto sink = EventSink::Make();
  // With the session at hand, the sink can note for each event whether a window was still there.
  sink->session = &session;
  core.core().registerExtension(uuidof<IChatSessionEvt>(), sink.get());
  ASSERT_EQ(session.CreateWindow(), S_OK);
  ASSERT_EQ(session.QueueReceivedItem(TextItem(u"never"_s, 10002).get()), S_OK);

  ASSERT_EQ(session.Close(), S_OK);
  ASSERT_EQ(sink->events.size(), 2u);
  EXPECT_EQ(sink->events[0].event, kChatSessionEvtClosing);
  EXPECT_TRUE(sink->events[0].hadWindow);
  EXPECT_EQ(sink->events[1].event, kChatSessionEvtClosed);
  EXPECT_FALSE(sink->events[1].hadWindow);
  EXPECT_EQ(sink->events[1].key, kGroup);
  EXPECT_EQ(session.GroupWindow(), nullptr);

  // A window made again later does not get what was queued for the closed one.
  ASSERT_EQ(session.CreateWindow(), S_OK);
  // 500 ms cover the first delay and four more periods (80 + 4 * 100 = 480), so a left-over item
  // would have had its turn.
  clock->advance(500);
  EXPECT_TRUE(windows.newest->appendedTexts.empty());
  ASSERT_EQ(session.QueueReceivedItem(TextItem(u"new"_s, 10002).get()), S_OK);
  clock->advance(100);
  EXPECT_EQ(windows.newest->appendedTexts, std::vector<QString>{u"new"_s});
}

// The parts are shown in order up to the file part. What came before it stays in the view, and the
// text after it is dropped although its own kind is known.
TEST_F(SessionBaseTest, ItemStopsAtAPartOfUnknownKind) {
  ASSERT_EQ(session.CreateWindow(), S_OK);
  const ComPtr<IIMMsgPack> pack = NewPack();
  AddText(pack.get(), u"before"_s);
  ComPtr<IIMMsgFile> file;
  ASSERT_EQ(pack->AddElem(MSG_ELEM_FILE, file.Put()), S_OK);
  AddText(pack.get(), u"after"_s);
  ASSERT_EQ(session.QueueReceivedItem(NewItem(pack.get(), 10002).get()), S_OK);
  clock->advance(80);
  EXPECT_EQ(windows.newest->appendedTexts, std::vector<QString>{u"before"_s});
}

// The font stored in the pack sets the format of the appended text. The size is given in points
// and yHeight in twentieths of a point, so 12 becomes 240; the colour, effects, character set and
// pitch arrive unchanged.
TEST_F(SessionBaseTest, TextTakesTheMessagesOwnFont) {
  ASSERT_EQ(session.CreateWindow(), S_OK);
  const ComPtr<IIMMsgPack> pack = NewPack();
  AddText(pack.get(), u"styled"_s);
  ComPtr<IBaseData> font;
  ASSERT_EQ(pack->GetFont(font.Put()), S_OK);
  (void)font->SetByte(u"cSize", 12);
  (void)font->SetByte(u"cEffect", 3);
  (void)font->SetDword(u"dwColor", 0x112233);
  (void)font->SetByte(u"cCharSet", 134);
  (void)font->SetByte(u"cPitchAndFamily", 2);
  // Longer than the 32 characters a face name has room for, of which the last is the terminating
  // zero; 31 remain.
  const QString longFace(40, u'F');
  (void)font->SetStr(u"strFontName", BaseData::Wide(longFace));
  ASSERT_EQ(session.QueueReceivedItem(NewItem(pack.get(), 10002).get()), S_OK);
  clock->advance(80);

  ASSERT_EQ(windows.newest->appendedFormats.size(), 1u);
  const CHARFORMATW& format = windows.newest->appendedFormats[0];
  EXPECT_EQ(format.dwMask, 0xF800003Fu);
  EXPECT_EQ(format.yHeight, 240);
  EXPECT_EQ(format.yOffset, 10);
  EXPECT_EQ(format.dwEffects, 3u);
  EXPECT_EQ(format.crTextColor, 0x112233u);
  EXPECT_EQ(format.bCharSet, 134);
  EXPECT_EQ(format.bPitchAndFamily, 2);
  EXPECT_EQ(QString::fromUtf16(format.szFaceName), longFace.left(31));  // cut to the record's room
}

// A maker may answer null. The creation must then fail before it uses the window, and asking for
// the handle afterwards gives null.
TEST_F(SessionBaseTest, MissingGroupWindowFailsTheCreation) {
  talkpane::SetGroupWindowMaker([] { return std::unique_ptr<talkpane::IGroupWindow>(); });
  EXPECT_EQ(session.CreateWindow(), E_FAIL);
  EXPECT_EQ(session.GetWindowHandle(), nullptr);
}

// The same setup on a core without settings; tests using it expect that a position can't be
// stored.
class SessionWithoutSettingsTest : public SessionBaseTest {
 protected:
  SessionWithoutSettingsTest() : SessionBaseTest(false) {}
};

// The failed answer concerns the position only: the window exists and the display queue runs. A
// caller can't take E_FAIL here to mean that there is no window.
TEST_F(SessionWithoutSettingsTest, ItemsStillShowWhenThePositionCannotBeKept) {
  EXPECT_EQ(session.CreateWindow(), E_FAIL);
  ASSERT_NE(windows.newest, nullptr);
  ASSERT_EQ(session.QueueReceivedItem(TextItem(u"shown"_s, 10002).get()), S_OK);
  clock->advance(80);
  EXPECT_EQ(windows.newest->appendedTexts, std::vector<QString>{u"shown"_s});
}

// One-to-one windows cascade from the newest chat window the router names.
TEST(ChatWindowPlacement, FirstCentredThenCascadedByKind) {
  // Local objects replace the fixture, as these kinds open a real chat window; the clock again
  // comes before the core.
  testing_support::ScopedManualClock clock;
  testing_ui::UiCore core(10000, CoreOptions(true));
  ASSERT_TRUE(core.ready());
  const LONG cx = GetSystemMetrics(SM_CXSCREEN);
  const LONG cy = GetSystemMetrics(SM_CYSCREEN);
  struct Case {
    const char* what;
    LONG type;
    // What the router answers when asked for the newest window's rectangle.
    HRESULT newestAnswer;
    RECT expected;
  } const cases[] = {
      {"no chat window yet",
       kChatSessionBuddy,
       E_FAIL,
       {(cx - 640) / 2, (cy - 540) / 2, (cx + 640) / 2, (cy + 540) / 2}},
      {"beside the newest", kChatSessionTemp, S_OK, {15, 25, 655, 565}},
      {"discussion beside the newest", kChatSessionDiscussion, S_OK, {15, 25, 760, 485}},
  };
  DWORD key = 10002;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_ui::State().chatSessions->lastWindowRectAnswer = c.newestAnswer;
    // Set in the failing row too, where it must be ignored. In the others the window moves 15 each
    // way to 15, 25; its size follows the kind, so 640x540 ends at 655, 565 and the discussion's
    // 745x460 at 760, 485.
    testing_ui::State().chatSessions->lastWindowRect = RECT{0, 10, 640, 550};
    // Each row takes a new key, so the position looked up below can only come from this row's
    // window.
    TestSession session(++key, c.type);
    ASSERT_EQ(session.CreateWindow(), S_OK);
    ASSERT_NE(session.ChatWindow(), nullptr);
    // The window's own minimum height may keep it taller than asked; place and width hold.
    RECT placed{};
    session.ChatWindow()->GetWindowRect(&placed);
    EXPECT_EQ((std::vector<LONG>{placed.left, placed.top, placed.right}),
              (std::vector<LONG>{c.expected.left, c.expected.top, c.expected.right}));
    // The stored rectangle is the one asked for, so here the bottom is compared as well, even if
    // the window itself came out taller.
    const RECT stored = testing_ui::ChatState().framePositions.at(key);
    EXPECT_EQ((std::vector<LONG>{stored.left, stored.top, stored.right, stored.bottom}),
              (std::vector<LONG>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}));
    EXPECT_NE(session.GetWindowHandle(), nullptr);
    ASSERT_EQ(session.Close(), S_OK);
    EXPECT_EQ(session.ChatWindow(), nullptr);
  }
}

}  // namespace
}  // namespace session_test
