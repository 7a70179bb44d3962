// The chat window against its session and services: layout by kind, closing with the
// session's answer, sending while offline, dropped files, send mode, put out, font dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "chat_window_support.h"
#include "interfaces/chat_session.h"
#include "lookkit/dor_toolbar_ctrl.h"
#include "shared/base_data.h"
#include "sidebar/chat_side_bar.h"
#include "testing/login/login_fakes.h"
#include "testing/manual_clock.h"
#include "testing/stubs/chat_session_stubs.h"
#include "testing/ui/chat_fakes.h"
#include "testing/ui/fake_dialogs.h"
#include "testing/ui/key_colour_pixels.h"
#include "testing/ui/scripted_menus.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"
#include "window/chat_dlg.h"
#include "window/chat_dlg_parts.h"

using namespace Qt::StringLiterals;
using namespace chat_window_testing;

namespace {

// Checks the chat window from the outside: a test opens a CChatDlg on fakes, sends it window
// messages and reads the effect from the session, the settings or the window's own parts.
// RecordingSession stores the events the window raises, can refuse a close and, through onEvent,
// can act back on the window as a session would. ChatWindowTest::open registers that session under
// the chat's key and kind before Init, then sizes and shows the window. Opening again replaces the
// window but keeps the session, so its events add up over a test.
constexpr DWORD kSelf = 10000;

// The session of the window: records what the window reports and answers the close query.
class RecordingSession final : public ComObject<RecordingSession, SingleThreadCount, testing_stubs::ChatSessionStub> {
 public:
  // The data object is kept with the code, so a test can read its fields after the window's call
  // has returned.
  struct Event {
    int code;
    ComPtr<IBaseData> data;
  };
  std::vector<Event> events;
  int sends = 0;
  // Despite the key's name, FALSE is the answer that keeps the window open. Left unset, nothing is
  // written and the window closes.
  std::optional<BOOL> closeAnswer;  // written as "bCancelClose" on 1003

  std::function<void(int)> onEvent;  // runs after an event is recorded

  // Records first, then runs the callback, then writes the close answer. The callback therefore
  // finds its own event in the list, and events it triggers itself come after it.
  HRESULT OnWindowEvent(int event, IBaseData* data) override {
    events.push_back({event, ComPtr<IBaseData>(data)});
    if (onEvent) onEvent(event);
    // The answer goes into the window's own data object, which the window reads once this call
    // returns.
    if (event == kChatEventCloseQuery && closeAnswer && data) (void)data->SetBool(kChatCancelCloseKey, *closeAnswer);
    return S_OK;
  }
  HRESULT SendInput() override {
    ++sends;
    return S_OK;
  }
  HRESULT OnNotify(IBaseData*) override { return S_OK; }

  std::vector<int> codes() const {
    std::vector<int> all;
    for (const Event& e : events) all.push_back(e.code);
    return all;
  }
  // The index counts from the first event of the test. at() throws when there is no such event
  // instead of reading past the end.
  DWORD controlOf(std::size_t index) const {
    DWORD id = 0;
    (void)events.at(index).data->GetDword(kChatControlIdKey, &id);
    return id;
  }

 private:
  ~RecordingSession() = default;
};

class ChatWindowTest : public ::testing::Test {
 protected:
  // Online is the starting point; tests that need the offline state set 0 themselves.
  void SetUp() override { testing_login::StatusState().status->selfStatus = 1; }
  // The window goes before any fixture member is destroyed, so it can still reach the core, the
  // session and the clock.
  void TearDown() override { window.reset(); }

  // Returns a reference into the fixture's window, valid until the next open() or TearDown.
  CChatDlg& open(LONG kind, DWORD key = kPeer) {
    testing_ui::State().chatSessions->open[{key, kind}] = ComPtr<IChatSession>(session.get());
    // The new dialog is constructed before the assignment destroys the old one, so two exist for a
    // moment. References from an earlier open() are dead after this line.
    window = std::make_unique<CChatDlg>();
    EXPECT_TRUE(window->Create(talkpane::kChatDlgTemplate, nullptr));
    window->Init(kind, key);
    // Larger than the minimum of 640 by 540 that a one-to-one chat has.
    window->MoveWindow(0, 0, 700, 560);
    window->ShowWindow(SW_SHOW);
    return *window;
  }
  CRect childRect(CWnd& child) const {
    CRect rect;
    child.GetWindowRect(&rect);
    // GetWindowRect gives screen coordinates; converted, the result can be compared with the
    // dialog's client rectangle.
    window->ScreenToClient(&rect);
    return rect;
  }

  // Declared before the window, so the timers the window starts run on this clock and end before
  // it does.
  testing_support::ScopedManualClock clock;
  testing_ui::UiCore core{kSelf, {.extra = ChatWindowComponents()}};
  ComPtr<RecordingSession> session = RecordingSession::Make();
  testing_ui::ScriptedMenus menus;
  std::unique_ptr<CChatDlg> window;
};

TEST_F(ChatWindowTest, SidePanelAndMinimumSizeFollowTheKind) {
  struct Case {
    LONG kind;
    SIZE panel;
    LONG minWidth;
  } cases[] = {
      {kChatSessionDiscussion, {260, 380}, 584},
      {kChatSessionBuddy, {146, 376}, 640},
      {kChatSessionTemp, {146, 376}, 640},
  };
  for (const Case& c : cases) {
    CChatDlg& dlg = open(c.kind);
    SIZE panel;
    dlg.GetParts().sidePanel.get_size(panel);
    EXPECT_EQ(panel.cx, c.panel.cx) << c.kind;
    EXPECT_EQ(panel.cy, c.panel.cy) << c.kind;
    // The panel has its size from the start but stays hidden until it is needed.
    EXPECT_TRUE(dlg.SidePanelHidden()) << c.kind;
    EXPECT_EQ(dlg.MinTrackSize().cx, c.minWidth) << c.kind;
    EXPECT_EQ(dlg.MinTrackSize().cy, 540) << c.kind;
    // The limit holds for the user's resizing, not for the placement of the window.
    dlg.MoveWindow(0, 0, 500, 400);
    CRect placed;
    dlg.GetWindowRect(&placed);
    EXPECT_EQ(placed.Width(), 500) << c.kind;
    // 499 is the last column of the 500-pixel window, so the press lands on its right border.
    POINT edge{499, 200};
    dlg.ClientToScreen(&edge);
    // The press that starts a resize is what puts the limits on the widget. Set any earlier, they
    // would have widened the 500-pixel placement above to 584 or 640.
    dlg.SendMessage(WM_NCLBUTTONDOWN, HTRIGHT, MAKELPARAM(edge.x, edge.y));
    EXPECT_EQ(dlg.Widget()->minimumWidth(), c.minWidth) << c.kind;
    EXPECT_EQ(dlg.Widget()->minimumHeight(), 540) << c.kind;
  }
}

TEST_F(ChatWindowTest, ButtonsKeepTheirDistanceFromTheRightEdge) {
  CChatDlg& dlg = open(kChatSessionBuddy);
  auto& p = dlg.GetParts();
  // Two widths show that the distances are fixed and do not scale with the window.
  for (int width : {700, 900}) {
    dlg.MoveWindow(0, 0, width, 600);
    CRect client;
    dlg.GetClientRect(&client);
    // The collapsed side panel leaves the 7-pixel toggle strip at the edge.
    const LONG edge = client.right - 7;
    // With a client width of 700 the edge is 693, so the mode button ends at 691, the send button
    // at 667 and the close button at 596.
    EXPECT_EQ(edge - childRect(p.sendMode).right, 2) << width;
    EXPECT_EQ(edge - childRect(p.send).right, 26) << width;
    EXPECT_EQ(edge - childRect(p.close).right, 97) << width;
    EXPECT_EQ(childRect(p.send).Height(), 24);
    EXPECT_EQ(client.bottom - childRect(p.send).bottom, 5) << width;
  }
}

TEST_F(ChatWindowTest, CloseQueryAnsweredNoKeepsTheWindowEveryTime) {
  CChatDlg& dlg = open(kChatSessionBuddy);
  session->closeAnswer = FALSE;
  // The close button and WM_CLOSE each have to ask the session; a refusal of the first must not be
  // remembered for the second.
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(talkpane::kChatCloseId, BN_CLICKED), 0);
  dlg.SendMessage(WM_CLOSE);
  EXPECT_EQ(session->codes(), (std::vector<int>{kChatEventCloseQuery, kChatEventCloseQuery}));
  DWORD eventId = 0;
  EXPECT_TRUE(SUCCEEDED(session->events[0].data->GetDword(kChatEventIdKey, &eventId)));
  EXPECT_EQ(eventId, 1u);
  EXPECT_TRUE(testing_ui::State().chatSessions->removed.empty());

  // A session that leaves the answer unset lets the window go.
  session->closeAnswer.reset();
  dlg.RequestClose();
  // Fatal, because the lines below read the first entry, a pair of the chat's key and kind.
  ASSERT_EQ(testing_ui::State().chatSessions->removed.size(), 1u);
  EXPECT_EQ(testing_ui::State().chatSessions->removed[0].first, kPeer);
  EXPECT_EQ(testing_ui::State().chatSessions->removed[0].second, kChatSessionBuddy);
}

TEST_F(ChatWindowTest, SendingGoesToTheSessionOnlyWhileOnline) {
  CChatDlg& dlg = open(kChatSessionBuddy);
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(talkpane::kChatSendId, BN_CLICKED), 0);
  EXPECT_EQ(session->sends, 1);
  testing_login::StatusState().status->selfStatus = 0;
  // Called directly, so the online check has to be in Send() itself and not only in the button's
  // command.
  dlg.Send();
  EXPECT_EQ(session->sends, 1);
}

TEST_F(ChatWindowTest, DroppedFilesAreSentInOneToOneChatsOnly) {
  // The message carries only a pointer to the characters. The string must outlive the call, which
  // SendMessage allows because it returns after the message was handled.
  const QString path = u"/tmp/report.pdf"_s;
  for (LONG kind : {kChatSessionBuddy, kChatSessionTemp, kChatSessionDiscussion})
    open(kind).SendMessage(talkpane::kMsgFileDropped, reinterpret_cast<WPARAM>(path.utf16()), 0);
  const auto& sent = testing_ui::ChatState().sentFiles;
  // Three windows but two files: the discussion, opened last, sent none.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], std::pair(kPeer, path));
  EXPECT_EQ(sent[1], std::pair(kPeer, path));
}

TEST_F(ChatWindowTest, SendModeMenuChecksTheModeAndWritesTheChoice) {
  CChatDlg& dlg = open(kChatSessionBuddy);
  auto& settings = testing_ui::ChatState().settings;
  // Sending by Enter is on, so item 10000 must carry the check mark and 10001 must not.
  settings.sendByEnter = TRUE;
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(talkpane::kChatSendModeId, BN_CLICKED), 0);
  EXPECT_EQ(menus.lastIds(), (std::vector<UINT>{10000, 10001}));
  EXPECT_TRUE(menus.find(10000)->state & MF_CHECKED);
  EXPECT_FALSE(menus.find(10001)->state & MF_CHECKED);
  // The menu posts its choice.
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(10001, 0), 0);
  // 10001 is the other mode, so choosing it writes FALSE once.
  EXPECT_EQ(settings.sendModeWrites, std::vector<BOOL>{FALSE});
  EXPECT_FALSE(settings.sendByEnter);
}

TEST_F(ChatWindowTest, SessionMenusAndToolbarAreRelayedWithTheirControlIds) {
  CChatDlg& dlg = open(kChatSessionBuddy);
  // Some commands share a control id: 54464 and 33299 both report 120000, 33297 and 33298 both
  // report 33297, and 54477 reports 120013. Six commands thus give five events.
  for (UINT command : {54464u, 33299u, 33297u, 33298u, 54477u, 33282u})
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
  ASSERT_EQ(session->events.size(), 5u) << "33282 is consumed silently";
  EXPECT_EQ(session->controlOf(0), 120000u);
  EXPECT_EQ(session->controlOf(1), 120000u);
  EXPECT_EQ(session->controlOf(2), 33297u);
  EXPECT_EQ(session->controlOf(3), 33297u);
  EXPECT_EQ(session->controlOf(4), 120013u);

  tagToolBarNotify note;
  // The source id in the header is the same number as the message's first parameter, as WM_NOTIFY
  // has it.
  note.hdr.idFrom = 59412;
  note.hdr.code = DTBN_DROPDOWN;
  note.nCommand = 2003;
  dlg.SendMessage(WM_NOTIFY, 59412, reinterpret_cast<LPARAM>(&note));
  ASSERT_EQ(session->events.size(), 6u);
  EXPECT_EQ(session->events[5].code, kChatEventToolButton);
  EXPECT_EQ(session->controlOf(5), 2003u);
  BOOL dropDown = FALSE;
  // The drop-down code of the notification has to arrive as a flag, so the session can tell the
  // arrow from a plain press.
  EXPECT_TRUE(SUCCEEDED(session->events[5].data->GetBool(kChatDropDownKey, &dropDown)));
  EXPECT_TRUE(dropDown);
}

TEST_F(ChatWindowTest, PutOutTogglesTheTemporaryBlackList) {
  CChatDlg& dlg = open(kChatSessionTemp);
  auto& settings = testing_ui::ChatState().settings;
  // The peer starts on the list, so the first press takes it off and the second appends it again;
  // the foreign entry 777 stays untouched both times.
  settings.tempBlackList = {777, kPeer};
  tagToolBarNotify note;
  note.hdr.idFrom = 59413;
  note.hdr.code = DTBN_DROPDOWN;
  note.nCommand = 1006;
  dlg.SendMessage(WM_NOTIFY, 59413, reinterpret_cast<LPARAM>(&note));
  EXPECT_EQ(settings.tempBlackList, std::vector<DWORD>{777});
  dlg.SendMessage(WM_NOTIFY, 59413, reinterpret_cast<LPARAM>(&note));
  EXPECT_EQ(settings.tempBlackList, (std::vector<DWORD>{777, kPeer}));
  // Each change repaints the contact list once.
  EXPECT_EQ(testing_ui::State().homedeck->argsOf(u"RepaintContactList"_s),
            (std::vector<QStringList>{{u"3"_s}, {u"3"_s}}));
}

TEST_F(ChatWindowTest, FontChosenWhileExitingChangesNothing) {
  CChatDlg& dlg = open(kChatSessionBuddy);
  testing_ui::FakeDialogs dialogs;
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  dialogs.fontAnswer = bold;
  // The dialog answers with a bold font in both runs. Only the exit state differs, so the missing
  // write in the first run comes from that state.
  testing_ui::ChatState().exitFlow->exiting = 1;
  dlg.OpenFontDialog();
  EXPECT_EQ(testing_ui::ChatState().settings.charFormatWrites, 0);
  testing_ui::ChatState().exitFlow->exiting = 0;
  dlg.OpenFontDialog();
  EXPECT_EQ(testing_ui::ChatState().settings.charFormatWrites, 1);
}

TEST_F(ChatWindowTest, NoticeStripShowsOverTheViewUntilItsLifetimeEnds) {
  CChatDlg& dlg = open(kChatSessionBuddy);
  ComPtr<IBaseData> notice;
  ASSERT_TRUE(BaseData::CreateData(notice.Put()));
  (void)notice->SetStr(u"bsText", u"对方已经离线");
  (void)notice->SetInt(u"nLifetime", 3000);
  // The strip exists only after this call, so NoticeStrip() is read below it.
  EXPECT_EQ(dlg.ShowNoticeStrip(notice.get(), TRUE), 100);
  CWnd* strip = dlg.NoticeStrip();
  ASSERT_NE(strip, nullptr);
  EXPECT_TRUE(strip->IsWindowVisible());
  EXPECT_EQ(childRect(*strip).Height(), 18);
  // A second notice replaces the first with a fresh strip and its own lifetime.
  clock->advance(2000);
  EXPECT_EQ(dlg.ShowNoticeStrip(notice.get(), TRUE), 100);
  // 4000 ms after the first notice and 2000 after the second. The first one's lifetime would have
  // ended at 3000, so a leftover timer would have hidden the strip by now.
  clock->advance(2000);
  // The strip is fetched again because the second notice made a new one; the pointer taken above
  // is no longer the current strip.
  ASSERT_NE(dlg.NoticeStrip(), nullptr);
  EXPECT_TRUE(dlg.NoticeStrip()->IsWindowVisible());
  // Completes the second notice's own 3000 ms.
  clock->advance(1000);
  EXPECT_FALSE(dlg.NoticeStrip()->IsWindowVisible());

  EXPECT_EQ(dlg.ShowNoticeStrip(notice.get(), TRUE), 100);
  // A null notice with FALSE takes the strip away at once, without waiting for its lifetime.
  dlg.ShowNoticeStrip(nullptr, FALSE);
  EXPECT_FALSE(dlg.NoticeStrip()->IsWindowVisible());
}

TEST_F(ChatWindowTest, SplitterDragResizesTheInputAndKeepsBothPanesAtForty) {
  CChatDlg& dlg = open(kChatSessionBuddy);
  auto& p = dlg.GetParts();
  // Taken before the drag. The row moves with the splitter, so later positions are counted from
  // this first place.
  const CRect row = talkpane::FrameRect(p.quickbarRow);
  const int x = int(row.left) + 50;
  // Reads the frame on each call, so it gives the height after the latest move.
  const auto inputHeight = [&p] {
    SIZE size;
    p.inputFrame.get_size(size);
    return size.cy;
  };
  POINT press{x, row.top + 1};
  dlg.ClientToScreen(&press);
  // The strip answers as a caption, so the press and the release come as non-client messages with
  // screen coordinates, while the moves between them use client coordinates.
  EXPECT_EQ(dlg.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(press.x, press.y)), HTCAPTION);
  dlg.SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(press.x, press.y));
  // 60 pixels up from the press: the input grows from 90 to 150.
  dlg.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, row.top + 1 - 60));
  EXPECT_EQ(inputHeight(), 150);
  // The top of the window is far beyond the limit, so the view stops at its 40 pixels.
  dlg.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 0));
  EXPECT_EQ(talkpane::FrameRect(p.viewFrame).Height(), 40);
  // Beyond the bottom the other limit applies and the input keeps 40.
  dlg.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 2000));
  EXPECT_EQ(inputHeight(), 40);
  dlg.SendMessage(WM_NCLBUTTONUP, HTCAPTION, MAKELPARAM(press.x, press.y));
  dlg.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, 100));
  EXPECT_EQ(inputHeight(), 40) << "the release ends the drag";
}

TEST_F(ChatWindowTest, HeaderPressesBecomeMouseEventsOfTheSession) {
  CChatDlg& dlg = open(kChatSessionBuddy);
  dlg.SetTitle(u"Bob Li"_s, u"在线"_s);
  EXPECT_EQ(dlg.GetWindowText(), u"Bob Li"_s);
  (void)dlg.Widget()->grab();  // the header's rectangles come from drawing it
  const CRect name = dlg.GetParts().nameRect;
  ASSERT_FALSE(name.IsRectEmpty());
  // Non-client messages carry screen coordinates, so points in the window are converted first.
  const auto screen = [&dlg](POINT point) {
    dlg.ClientToScreen(&point);
    return MAKELPARAM(point.x, point.y);
  };
  const POINT onName = name.CenterPoint();
  dlg.SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, screen(onName));
  dlg.SendMessage(WM_NCRBUTTONUP, HTCAPTION, screen(onName));
  // Off both the name and the second line.
  dlg.SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, screen({400, 60}));
  std::vector<int> codes;
  for (const auto& event : session->events) {
    EXPECT_EQ(event.code, kChatEventHeaderMouse);
    // 0 is a valid code here, so the start value is one that no case expects and a missing code
    // shows up.
    BYTE code = 0xFF;
    (void)event.data->GetByte(kChatMouseEventKey, &code);
    codes.push_back(code);
  }
  // A left press on the name gives 3, a right release there 5, and a press elsewhere 0.
  EXPECT_EQ(codes, (std::vector<int>{3, 5, 0}));
}

// The discussion's head picture is drawn as a colour-keyed bitmap: its see-through pixels do not
// show in the header.
TEST_F(ChatWindowTest, TheDiscussionHeadPictureShowsNoKeyColour) {
  CChatDlg& dlg = open(kChatSessionDiscussion, 70001);
  dlg.SetTitle(u"Tea break"_s, QString());
  // The corner left of x 52, where the header's texts begin, holds the picture.
  const QImage header = dlg.Widget()->grab().toImage().copy(0, 0, 52, 52);
  EXPECT_EQ(testing_ui::KeyColourPixels(header), 0);
}

// The quickbar's three pieces load with the window and the middle one lies along the top of the
// quickbar row, between the quickbar and its buttons; the topic label waits hidden until a topic is edited.
TEST_F(ChatWindowTest, TheQuickbarRowShowsItsMiddlePieceAndTheTopicLabelWaitsHidden) {
  CChatDlg& dlg = open(kChatSessionBuddy);
  auto& p = dlg.GetParts();
  for (const CBitmap* piece : {&p.quickbarLeft, &p.quickbarMiddle, &p.quickbarRight}) EXPECT_FALSE(piece->IsNull());
  EXPECT_FALSE(p.topicLabel.IsWindowVisible());
  const CRect row = talkpane::FrameRect(p.quickbarRow);
  const QImage shown = dlg.Widget()->grab().toImage();
  const QImage& middle = p.quickbarMiddle.GetImage();
  // The middle of the row lies clear of the pieces at its ends.
  const int x = int(row.left + row.Width() / 2);
  // One column of the window is compared with the first column of the piece. This relies on the
  // piece looking the same across its width.
  for (int y = 0; y < middle.height(); ++y)
    ASSERT_EQ(shown.pixelColor(x, int(row.top) + y), middle.pixelColor(0, y)) << "row " << y;
}

// The header's two lines keep their letters above the session tool bars (from y 42, made by the
// sessions and absent here) and apart from each other, with fonts taller than the skin's.
TEST_F(ChatWindowTest, TheHeaderLinesEndAboveTheToolBarsAndApart) {
  constexpr int kToolBarTop = 42;
  for (const LONG kind : {kChatSessionBuddy, kChatSessionDiscussion}) {
    CChatDlg& dlg = open(kind, 70001);
    // Letters such as g, j, p and q reach below the baseline, which makes them the first to touch
    // what lies underneath.
    dlg.SetTitle(u"Tea break"_s, u"gjpq 主题 Topic"_s);
    // The copy starts at x 52 to leave out the head picture and at y 0, so its row numbers can be
    // compared with kToolBarTop directly.
    const QImage header = dlg.Widget()->grab().toImage().copy(52, 0, 300, 60);
    // Rows holding letters: pixels much darker than the header's light background.
    std::vector<int> inked;
    // Rows are visited from the top, so the list is sorted and its last entry is the lowest row
    // with letters.
    for (int y = 0; y < header.height(); ++y)
      for (int x = 0; x < header.width(); ++x)
        if (qGray(header.pixel(x, y)) < 110) {
          // One dark pixel is enough; the break keeps a row from being listed twice.
          inked.push_back(y);
          break;
        }
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(inked.empty()) << kind;
    EXPECT_LT(inked.back(), kToolBarTop) << "kind " << kind;
    // Looks for two neighbours in the list that are not adjacent rows. In 20, 21, 28 it stops at
    // 21, since rows 22 to 27 are blank.
    const auto gap = std::adjacent_find(inked.begin(), inked.end(), [](int a, int b) { return b > a + 1; });
    EXPECT_NE(gap, inked.end()) << "kind " << kind << ": the name's letters touch the second line's";
  }
}

TEST_F(ChatWindowTest, HistoryMenuNamesTheRecordCategoryByKindAndOrigin) {
  tagToolBarNotify note;
  note.hdr.idFrom = 59413;
  note.hdr.code = DTBN_DROPDOWN;
  note.nCommand = 1005;
  // 2011 is picked in each menu below and opens the message manager.
  menus.choice = 2011;
  for (LONG kind : {kChatSessionBuddy, kChatSessionTemp, kChatSessionDiscussion})
    open(kind).SendMessage(WM_NOTIFY, 59413, reinterpret_cast<LPARAM>(&note));
  EXPECT_EQ(menus.lastIds(), (std::vector<UINT>{2010, 2011}));
  EXPECT_FALSE(menus.find(2010)->state & MF_CHECKED);

  // The history button's arrow (x 74 to 84) opens the same menu; a temporary chat names no
  // category there.
  CChatDlg& dlg = open(kChatSessionTemp);
  // 79 is in the middle of the arrow's range.
  POINT arrow{79, 5};
  dlg.GetParts().history.ClientToScreen(&arrow);
  // The button's command carries no position, so the window has to take it from the cursor, which
  // must be placed before the command is sent.
  QCursor::setPos(int(arrow.x), int(arrow.y));
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(talkpane::kChatHistoryId, BN_CLICKED), 0);
  // Three menus from the tool bar and one from the arrow.
  EXPECT_EQ(menus.shown.size(), 4u);
  EXPECT_EQ(testing_ui::State().homedeck->argsOf(u"ShowMessageManager"_s),
            (std::vector<QStringList>{{u"我的好友"_s, u"10002"_s},
                                      {u"临时会话"_s, u"10002"_s},
                                      {u"讨论组"_s, u"10002"_s},
                                      {QString(), u"10002"_s}}));
}

TEST_F(ChatWindowTest, HistoryOpensTheRecordPageAndTheWindowGrowsAndShrinksWithIt) {
  CChatDlg& dlg = open(kChatSessionBuddy);
  // The session answers the side bar request by creating the bar with its base page.
  session->onEvent = [&dlg](int event) {
    // Runs inside the window's own call to the session, so the bar already exists when that call
    // returns and the window can go on to open the record page.
    if (event != kChatEventControl) return;
    dlg.CreateSideBar();
    dlg.SideBar()->OpenPage(talkpane::kSidePageProfile);
  };
  CRect before;
  dlg.GetWindowRect(&before);
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1005, BN_CLICKED), 0);
  EXPECT_EQ(session->codes(), std::vector<int>{kChatEventControl});
  // Command 1005 asks the session for the side bar under control id 2005.
  EXPECT_EQ(session->controlOf(0), 2005u);
  ASSERT_NE(dlg.SideBar(), nullptr);
  EXPECT_FALSE(dlg.SidePanelHidden());
  EXPECT_TRUE(dlg.SideBar()->IsWindowVisible());
  // The 640 of the closed state plus the panel's 146.
  EXPECT_EQ(dlg.MinTrackSize().cx, 786);
  CRect opened;
  dlg.GetWindowRect(&opened);
  // The left edge stays, so the window grows to the right.
  EXPECT_EQ(opened.left, before.left);
  EXPECT_EQ(opened.Width() - before.Width(), dlg.SideBar()->Width() - 146);
  // Without this, a bar of exactly 146 pixels would pass the line above with no growth at all.
  EXPECT_GT(opened.Width(), before.Width());

  // The same command closes the page again and gives back the width it added.
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1005, BN_CLICKED), 0);
  CRect closed;
  dlg.GetWindowRect(&closed);
  EXPECT_EQ(closed.Width(), before.Width());
  EXPECT_EQ(dlg.MinTrackSize().cx, 640);
  EXPECT_EQ(session->events.size(), 1u) << "the bar exists: no second request";
}

}  // namespace
