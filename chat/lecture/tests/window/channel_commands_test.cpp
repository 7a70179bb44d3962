// The group window's commands against its session, the group, the main window and its lecture
// room: relayed menus, the group tool bar's drop-down, the receive type, the message record,
// questions, the lecture start, stop and join with the application's one classroom, and the
// gift dialog's placement.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "channel_window_support.h"
#include "gift/gift_dlg.h"
#include "interfaces/chat_session.h"
#include "lookkit/dor_toolbar_ctrl.h"
#include "port/ui/commctrl.h"
#include "port/ui/deferred_delete.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "teachbar/teach_bar_ids.h"
#include "teachbar/teach_bar_wnd.h"
#include "teachbar/teach_tool_bar.h"
#include "testing/login/login_fakes.h"
#include "testing/manual_clock.h"
#include "testing/stubs/chat_session_stubs.h"
#include "testing/ui/chat_fakes.h"
#include "testing/ui/fake_dialogs.h"
#include "testing/ui/fake_web_page.h"
#include "testing/ui/recording_opener.h"
#include "testing/ui/scripted_menus.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"
#include "toolbars/group_tool_bar.h"
#include "toolbars/input_quick_bar.h"
#include "window/channel_dlg.h"
#include "window/channel_panel.h"
#include "window/input_tools.h"
#include "window/lesson_room.h"

using namespace Qt::StringLiterals;
using namespace channel_testing;

namespace {

constexpr DWORD kOtherGroup = 50002;

// The session's window events: code, control id, drop-down flag and header mouse event.
struct Event {
  int code;
  DWORD control;
  BOOL dropDown;
  BYTE mouse;
  bool operator==(const Event&) const = default;
};

class RecordingCommandSession final
    : public ComObject<RecordingCommandSession, SingleThreadCount, testing_stubs::ChatSessionStub> {
 public:
  std::vector<Event> events;
  HRESULT OnWindowEvent(int code, IBaseData* data) override {
    Event e{code, 0, FALSE, 0xFF};
    if (data) {
      (void)data->GetDword(kChatControlIdKey, &e.control);
      (void)data->GetBool(kChatDropDownKey, &e.dropDown);
      (void)data->GetByte(kChatMouseEventKey, &e.mouse);
    }
    events.push_back(e);
    return S_OK;
  }

 private:
  ~RecordingCommandSession() = default;
};

class FakeLessonRoom final : public talkpane::ILessonRoom {
 public:
  bool inLesson = false;
  QStringList calls;
  void StartOrEndLesson(int start, const QString& text) override { calls << u"lesson %1 %2"_s.arg(start).arg(text); }
  void JoinOrQuitLesson(int join) override { calls << u"join %1"_s.arg(join); }
  void SendQuestion(BYTE type) override { calls << u"question %1"_s.arg(type); }
  BOOL IsOwnUserInLesson() override { return inLesson; }
};

// Records the lecture item's enabling.
class ProbeToolBar final : public CGroupToolBar {
 public:
  std::vector<std::pair<int, BOOL>> enables;
  void EnableButton(int index, BOOL enable) override {
    enables.emplace_back(index, enable);
    CGroupToolBar::EnableButton(index, enable);
  }
};

class ChannelCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_login::StatusState().status->selfStatus = 1;
    auto& group = testing_ui::State().groups[kGroup];
    group.name = u"group"_s;
    group.members = {kSelf};
    // The typed summary is accepted unless a test cancels it.
    homedeck().answers.erase(u"InputBox"_s);
    testing_ui::State().chatSessions->open[{kGroup, kChatSessionGroup}] = ComPtr<IChatSession>(session.get());
    auto texts = testing_ui::NewData();
    for (const char16_t* key : {u"Group_Menu_MsgAccept", u"Group_Menu_MsgNotTip", u"Group_Menu_MsgNot"}) {
      const QString text = QString::fromUtf16(key) + u" text"_s;
      (void)texts->SetStr(key, reinterpret_cast<LPCWSTR>(text.utf16()));
    }
    (void)BaseConfig::SetConfigData(u"platform"_s, texts.get(), 0);
    window = openWindow(kGroup, room);
  }
  void TearDown() override {
    other.reset();
    window.reset();
    testing_ui::ResetSessionState();
  }

  // Owned as the group's session owns its window.
  port::ui::DeferredPtr<CChannelDlg> openWindow(DWORD group, FakeLessonRoom& lessons) {
    port::ui::DeferredPtr<CChannelDlg> dlg(new CChannelDlg);
    EXPECT_TRUE(dlg->Create(talkpane::kChannelDlgTemplate, nullptr));
    dlg->Init(kChatSessionGroup, group);
    dlg->SetLessonRoom(&lessons);
    dlg->MoveWindow(0, 0, 580, 550);
    dlg->ShowWindow(SW_SHOW);
    return dlg;
  }
  void command(DWORD wParam) { window->SendMessage(WM_COMMAND, WPARAM(wParam), 0); }
  void dropDown(UINT bar, UINT button) {
    tagToolBarNotify note{};
    note.hdr.idFrom = bar;
    note.hdr.code = DTBN_DROPDOWN;
    note.nCommand = int(button);
    window->SendMessage(WM_NOTIFY, bar, reinterpret_cast<LPARAM>(&note));
  }
  std::vector<QStringList> homedeckCalls(const QString& name) { return homedeck().argsOf(name); }
  testing_stubs::FakeHomedeck& homedeck() { return *testing_ui::State().homedeck; }
  std::vector<BYTE>& storedTypes() { return testing_ui::State().groups[kGroup].receiveTypes; }

  testing_support::ScopedManualClock clock;
  testing_ui::UiCore core{kSelf, {.extra = ChannelFakeComponents()}};
  testing_ui::FakeWebPages pages;
  ComPtr<RecordingCommandSession> session = RecordingCommandSession::Make();
  testing_ui::ScriptedMenus menus;
  FakeLessonRoom room;
  FakeLessonRoom otherRoom;
  port::ui::DeferredPtr<CChannelDlg> window;
  port::ui::DeferredPtr<CChannelDlg> other;
};

// The session's menus and the group tool bar's buttons, whose ids carry the menu commands in
// their low words, reach the session as control commands; the teach button starts the lecture.
TEST_F(ChannelCommandsTest, SessionMenusAndToolBarButtonsAreRelayedAsControlCommands) {
  struct Case {
    DWORD command;
    DWORD control;
  };
  for (const Case c : {Case{54464, 120000}, Case{33299, 120000}, Case{33298, 33297}, Case{33287, 120001},
                       Case{54468, 120004}, Case{54477, 120013}, Case{120003, 120003}, Case{120007, 120007}}) {
    session->events.clear();
    command(c.command);
    EXPECT_EQ(session->events, (std::vector<Event>{{kChatEventToolButton, c.control, FALSE, 0xFF}})) << c.command;
  }
  session->events.clear();
  command(33282);
  command(54475);
  EXPECT_TRUE(session->events.empty());
  command(120010);
  EXPECT_EQ(homedeckCalls(u"InputBox"_s).size(), 1U) << "the teach button";
  EXPECT_EQ(room.calls, QStringList{u"lesson 1 "_s});
}

TEST_F(ChannelCommandsTest, TheReceivedFilesCommandOpensTheReceivedFilesFolder) {
  testing_ui::RecordingOpener opener;
  testing_ui::ChatState().settings.recvFilePath = u"/tmp/received"_s;
  command(33295);
  EXPECT_EQ(opener.calls, (std::vector<QString>{u"folder /tmp/received"_s}));
  EXPECT_TRUE(session->events.empty());
}

TEST_F(ChannelCommandsTest, TheTopicControlsReportHeaderMouseEvents) {
  command(668);
  command(MAKEWPARAM(667, EN_KILLFOCUS));
  EXPECT_EQ(session->events,
            (std::vector<Event>{{kChatEventHeaderMouse, 0, FALSE, 4}, {kChatEventHeaderMouse, 0, FALSE, 0}}));
}

// Only a plain member gets the group tool bar's drop-down menus from the session.
TEST_F(ChannelCommandsTest, TheGroupToolBarDropDownIsForPlainMembersOnly) {
  struct Case {
    bool admin, owner, relayed;
  };
  for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
    auto& group = testing_ui::State().groups[kGroup];
    group.admins = c.admin ? std::set<DWORD>{kSelf} : std::set<DWORD>{};
    group.owner = c.owner ? kSelf : 0;
    session->events.clear();
    dropDown(59412, 120009);
    const std::vector<Event> expected =
        c.relayed ? std::vector<Event>{{kChatEventToolButton, 120009, TRUE, 0xFF}} : std::vector<Event>{};
    EXPECT_EQ(session->events, expected) << c.admin << c.owner;
  }
}

// A click turns "accept" and "accept quietly" into "refuse" and "refuse" into "accept".
TEST_F(ChannelCommandsTest, TheReceiveTypeButtonTogglesTheStoredType) {
  struct Case {
    std::optional<BYTE> stored;
    std::vector<BYTE> written;
  };
  for (const Case& c : {Case{0, {3}}, Case{4, {3}}, Case{3, {0}}, Case{7, {}}, Case{std::nullopt, {3}}}) {
    testing_ui::State().groups[kGroup].receiveMsgType = c.stored;
    storedTypes().clear();
    command(1004);
    EXPECT_EQ(storedTypes(), c.written) << int(c.stored.value_or(0xFF));
  }
}

TEST_F(ChannelCommandsTest, TheReceiveTypeMenuChecksTheCurrentTypeAndStoresTheChoice) {
  testing_ui::State().groups[kGroup].receiveMsgType = 4;
  menus.choice = 2002;
  dropDown(talkpane::kInputQuickBarId, 1004);
  ASSERT_EQ(menus.lastIds(), (std::vector<UINT>{2002, 2003, 2004}));
  EXPECT_EQ(menus.find(2003)->text, u"Group_Menu_MsgNotTip text"_s);
  EXPECT_TRUE(menus.find(2003)->state & MF_CHECKED);
  EXPECT_FALSE(menus.find(2002)->state & MF_CHECKED);
  EXPECT_EQ(storedTypes(), (std::vector<BYTE>{0}));
}

TEST_F(ChannelCommandsTest, SettingTheReceiveTypeWithoutTheGroupFails) {
  testing_ui::State().groups.erase(kGroup);
  EXPECT_EQ(window->SetRecvMsgType(3), E_FAIL);
}

// The quick bar's record button, its menu's two items and the window's record button all open
// the group's message record.
TEST_F(ChannelCommandsTest, EveryRecordEntryOpensTheGroupsMessageRecord) {
  command(1005);
  command(660);
  command(2010);
  command(2011);
  menus.choice = 2011;
  dropDown(talkpane::kInputQuickBarId, 1005);
  EXPECT_EQ(menus.lastIds(), (std::vector<UINT>{2010, 2011}));
  const QStringList groupRecord{u"群列表"_s, QString::number(kGroup)};
  EXPECT_EQ(homedeckCalls(u"ShowMessageManager"_s), std::vector<QStringList>(5, groupRecord));
}

// Owners and administrators open the question centre, members the ask dialog; the microphone
// request asks the room.
TEST_F(ChannelCommandsTest, QuestionsGoToTheCentreOrTheAskDialogByRank) {
  command(54473);
  testing_ui::State().groups[kGroup].admins = {kSelf};
  command(54473);
  const auto calls = homedeckCalls(u"ShowQuestionDialog"_s);
  ASSERT_EQ(calls.size(), 2U);
  EXPECT_EQ(calls[0].first(), u"0"_s);
  EXPECT_EQ(calls[1].first(), u"1"_s);
  command(1126);
  EXPECT_EQ(room.calls, QStringList{u"question 1"_s});
}

// A cancelled summary sends nothing; a started lecture makes this window the classroom.
TEST_F(ChannelCommandsTest, StartingALectureAsksForItsSummaryAndTakesTheClassroom) {
  homedeck().answers[u"InputBox"_s] = E_FAIL;
  command(54474);
  EXPECT_TRUE(room.calls.isEmpty());
  EXPECT_EQ(homedeck().GetActiveClassroom(), nullptr);
  homedeck().answers.erase(u"InputBox"_s);
  command(54474);
  EXPECT_EQ(homedeckCalls(u"InputBox"_s).back(), (QStringList{u"您确定发起讲课吗"_s, u"课堂概述:"_s, u"2"_s}));
  EXPECT_EQ(room.calls, QStringList{u"lesson 1 "_s});
  EXPECT_EQ(homedeck().GetActiveClassroom(), static_cast<void*>(window.get()));
}

// Another group's classroom is left only when the user agrees; declining keeps both as they
// were.
TEST_F(ChannelCommandsTest, StartingOrJoiningWhileAnotherGroupsLectureRunsAsksFirst) {
  struct Case {
    std::function<void(CChannelDlg&)> act;
    QString question;
    QString ownCall;
  };
  const Case cases[] = {
      {[](CChannelDlg& w) { w.SendMessage(WM_COMMAND, 54474, 0); },
       u"你加入了其它群的课堂，再次开课会退出原来的课堂，是否继续?"_s, u"lesson 1 "_s},
      {[](CChannelDlg& w) { w.JoinLesson(); }, u"你加入了其它群的课堂，再次加入会退出原来的课堂，是否继续?"_s,
       u"join 1"_s},
      {[](CChannelDlg& w) { w.SendMessage(WM_COMMAND, 120008, 0); },
       u"你加入了其它群的课堂，再次加入会退出原来的课堂，是否继续?"_s, u"join 1"_s},
  };
  other = openWindow(kOtherGroup, otherRoom);
  for (const Case& c : cases) {
    (void)homedeck().SetActiveClassroom(static_cast<CChannelDlg*>(other.get()));
    room.calls.clear();
    otherRoom.calls.clear();
    homedeck().boxes.clear();
    homedeck().answers[u"ShowMessageBox"_s] = E_FAIL;
    c.act(*window);
    ASSERT_EQ(homedeckCalls(u"ShowMessageBox"_s).back().at(1), c.question);
    EXPECT_TRUE(room.calls.isEmpty());
    EXPECT_TRUE(otherRoom.calls.isEmpty());
    EXPECT_EQ(homedeck().GetActiveClassroom(), static_cast<void*>(other.get()));

    homedeck().answers.erase(u"ShowMessageBox"_s);
    c.act(*window);
    EXPECT_EQ(otherRoom.calls, QStringList{u"join 0"_s});
    EXPECT_EQ(room.calls, QStringList{c.ownCall});
    EXPECT_EQ(homedeck().GetActiveClassroom(), static_cast<void*>(window.get()));
  }
}

// A window that goes while it is the classroom stops being it, so no other window reaches it.
TEST_F(ChannelCommandsTest, AClosedClassroomWindowIsNoLongerTheClassroom) {
  other = openWindow(kOtherGroup, otherRoom);
  other->JoinLesson();
  ASSERT_EQ(homedeck().GetActiveClassroom(), static_cast<void*>(other.get()));
  other.reset();
  EXPECT_EQ(homedeck().GetActiveClassroom(), nullptr);
  window->JoinLesson();
  EXPECT_TRUE(homedeckCalls(u"ShowMessageBox"_s).empty());
  EXPECT_EQ(room.calls, QStringList{u"join 1"_s});
}

// The join-or-leave command of the teaching tool bar leaves a lesson the user attends.
TEST_F(ChannelCommandsTest, TheJoinOrLeaveCommandLeavesAnAttendedLesson) {
  (void)homedeck().SetActiveClassroom(static_cast<CChannelDlg*>(window.get()));
  room.inLesson = true;
  command(120008);
  EXPECT_EQ(room.calls, QStringList{u"join 0"_s});
  EXPECT_EQ(homedeck().GetActiveClassroom(), nullptr);
}

// Ending a lecture gives up the classroom and keeps the lecture item off for five seconds.
TEST_F(ChannelCommandsTest, EndingALectureKeepsTheLectureItemOffForFiveSeconds) {
  ProbeToolBar toolBar;
  ASSERT_TRUE(toolBar.Create(window.get(), 1, TRUE, RECT{0, 0, 500, 38}));
  window->SetToolBar(&toolBar);
  window->SetLectureCommand(0);
  (void)homedeck().SetActiveClassroom(static_cast<CChannelDlg*>(window.get()));
  command(54474);
  EXPECT_EQ(homedeckCalls(u"InputBox"_s).back(), (QStringList{u"您确定结束讲课吗"_s, u"结束原因:"_s, u"2"_s}));
  EXPECT_EQ(room.calls, QStringList{u"lesson 0 "_s});
  EXPECT_EQ(homedeck().GetActiveClassroom(), nullptr);
  EXPECT_EQ(toolBar.enables, (std::vector<std::pair<int, BOOL>>{{0, FALSE}}));
  clock->advance(4999);
  EXPECT_EQ(toolBar.enables.size(), 1U);
  clock->advance(1);
  EXPECT_EQ(toolBar.enables.back(), (std::pair<int, BOOL>{0, TRUE}));
  clock->advance(10000);
  EXPECT_EQ(toolBar.enables.size(), 2U) << "once";
  window->SetToolBar(nullptr);
}

// The video module's word that the popped-out video is back reaches the teaching tool bar.
TEST_F(ChannelCommandsTest, TheRestoredVideoReachesTheTeachingToolBar) {
  ASSERT_NE(window->TeachingBar(), nullptr);
  CTeachToolBar* toolBar = window->TeachingBar()->ToolBar();
  ASSERT_NE(toolBar, nullptr);
  toolBar->SendMessage(WM_COMMAND, MAKEWPARAM(lecture::teachbar::kPopOutButton, BN_CLICKED), 0);
  ASSERT_TRUE(toolBar->IsPoppedOut());
  window->SendMessage(lecture::teachbar::kMsgVideoRestored, 1, 0);
  EXPECT_FALSE(toolBar->IsPoppedOut());
}

// The gift dialog opens centred above the pointer, below it near the screen's top, inside the
// screen, and replaces an earlier one.
TEST_F(ChannelCommandsTest, TheGiftDialogOpensNextToThePointer) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  struct Case {
    QPoint pointer;
    QPoint topLeft;
  };
  const Case cases[] = {
      {{400, 500}, {153, 151}},
      {{400, 100}, {153, 100}},
      {{100, 500}, {0, 151}},
      {{screen.width() - 10, screen.height() - 1}, {screen.width() - 494, screen.height() - 1 - 349}},
  };
  CGiftDlg* previous = nullptr;
  for (const Case& c : cases) {
    QCursor::setPos(c.pointer);
    command(723);
    CGiftDlg* gift = window->GiftDialog();
    ASSERT_NE(gift, nullptr);
    EXPECT_NE(gift, previous);
    EXPECT_EQ(gift->m_group, kGroup);
    EXPECT_EQ(gift->m_notifyWindow, window->m_hWnd);
    CRect rect;
    gift->GetWindowRect(&rect);
    EXPECT_EQ(QPoint(rect.left, rect.top), c.topLeft) << c.pointer.x() << "," << c.pointer.y();
    EXPECT_EQ(rect.Size(), CSize(494, 349));
    EXPECT_TRUE(gift->IsWindowVisible());
    previous = gift;
  }
  window->MoveWindow(10, 10, 580, 550);
  EXPECT_EQ(window->GiftDialog(), nullptr) << "a moved window closes its gift dialog";
}

// The group's session closes the window (room event 0xFF08: the own user left the group) while
// one of the window's menus, dialogs, boxes or the capture runs: the window's code after the loop
// runs on a live object (the address sanitizer watches it) and acts on nothing, and the window is
// freed afterwards.
TEST_F(ChannelCommandsTest, TheWindowClosedDuringOneOfItsLoopsIsFreedAfterIt) {
  struct Case {
    const char* loop;
    std::function<void()> start;
  };
  const Case cases[] = {
      {"the record menu", [this] { dropDown(talkpane::kInputQuickBarId, 1005); }},
      {"the receive-type menu", [this] { dropDown(talkpane::kInputQuickBarId, 1004); }},
      {"the font dialog", [this] { command(talkpane::kQuickFont); }},
      {"the picture dialog", [this] { command(talkpane::kQuickPicture); }},
      {"the screen capture", [this] { command(talkpane::kQuickCapture); }},
      {"the lecture's summary box", [this] { command(54474); }},
  };
  testing_ui::FakeDialogs dialogs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop);
    if (!window) window = openWindow(kGroup, room);
    const HWND handle = window->GetSafeHwnd();
    const auto closeBySession = [this] { window.reset(); };
    menus.choice = 2010;
    menus.whileOpen = dialogs.whileOpen = testing_ui::ChatState().whileCapturing = closeBySession;
    homedeck().onCall = [&](const auto&) { closeBySession(); };
    c.start();
    EXPECT_FALSE(window);
    EXPECT_EQ(CWnd::FromHandle(handle), nullptr);
    EXPECT_TRUE(room.calls.isEmpty()) << "no lesson for a window that went";
    EXPECT_TRUE(homedeckCalls(u"ShowMessageManager"_s).empty()) << "no record for a window that went";
    homedeck().onCall = nullptr;
  }
}

}  // namespace
