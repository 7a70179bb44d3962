/*
 * Drives CMainCommands against a fake core, fake services and a fake window. Input arrives as menu
 * commands, as direct calls, or through the event sinks that the object registered with the core.
 * The fakes write what they were asked into one shared journal, so a test can compare the order of
 * calls across services and window with an expected list. Table tests reuse one object for their
 * cases, so they reset whatever the previous case left behind before acting.
 */
#include <gtest/gtest.h>

#include "command_fakes.h"

using namespace Qt::StringLiterals;
using namespace events_test;

namespace {

// Serves the fakes, then builds the object under test, which registers its sinks while being
// constructed.
class MainCommandsTest : public ::testing::Test {
 protected:
  MainCommandsTest() {
    state->serve<IHomedeckMgr>(manager.get());
    state->serve<IIMCenter>(center.get());
    state->serve<IExitFlow>(exitFlow.get());
    state->serve<IMiscApp>(misc.get());
    state->serve<IStockQuestionMgr>(questions.get());
    state->serve<IHomedeckSetting>(settings.get());
    state->serve<IChatSessionMgr>(sessions.get());
    // One fake answers for two interfaces, so it is served once under each.
    state->serve<IUserConfigMgr>(dialogs.get());
    state->serve<IContactFingerFrameMgr>(dialogs.get());
    state->texts = {{u"LoginFailed"_s, u"登录失败"_s},
                    {u"Login_PswError"_s, u"密码错误"_s},
                    {u"Login_AccountNoExist"_s, u"帐号不存在"_s},
                    {u"Login_DPError"_s, u"数据错误"_s}};
    // Without this entry the fake core would report 255 for the own status instead of 1.
    state->statuses[state->self] = 1;
    // The core is moved into the object; the fixture keeps its hold on the shared state and steers
    // the core through it.
    commands = std::make_unique<CMainCommands>(std::make_unique<FakeEventCore>(state), window);
  }
  // Only the lookup entry goes; the fixture still holds the fake. This works after construction
  // too, because the object asks the core for the service when a command needs it.
  void withoutService(REFIID riid) { state->services.erase(riid.ToString()); }
  // Adds group chats with the numbers 500, 501 and so on; openChats(2) adds 500 and 501.
  void openChats(int count) {
    for (int i = 0; i < count; ++i) sessions->add(DWORD(500 + i), kChatSessionGroup);
  }

  // The order of the members matters. The journal comes before the fakes and the window that hold
  // its address, and the commands come last, so they are destroyed first, while the window they
  // use still exists.
  Journal journal;
  std::shared_ptr<FakeEventCore::State> state = std::make_shared<FakeEventCore::State>();
  ComPtr<FakeHomedeck> manager = JournaledManager(&journal);
  ComPtr<FakeImCenter> center = JournaledCenter(&journal);
  ComPtr<FakeExitFlow> exitFlow = JournaledExitFlow(&journal);
  ComPtr<FakeMiscApp> misc = JournaledMisc(&journal);
  ComPtr<FakeQuestions> questions = FakeQuestions::Make(&journal);
  ComPtr<FakeSetting> settings = FakeSetting::Make();
  ComPtr<FakeChatSessions> sessions = FakeChatSessions::Make();
  ComPtr<FakeDialogs> dialogs = FakeDialogs::Make(&journal);
  FakeWindow window{&journal};
  std::unique_ptr<CMainCommands> commands;
};

// The full way out of OnExitDlg in its order: the exit flow is logged and run before the stock
// panel is destroyed and the dialog ended.
const Journal kExit = {u"redraw"_s, u"log exit by CHomedeckDlg::OnExitDlg()...\t"_s, u"exit flow"_s,
                       u"destroy stock panel"_s, u"end dialog"_s};

// Takes the first list by value, so shared constants such as kExit stay unchanged when lists are
// joined.
Journal Then(Journal first, const Journal& rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

TEST_F(MainCommandsTest, RegistersItsWindowSinksAndLateEventsAfterTeardownAnswerZero) {
  const std::vector<GUID> order = {uuidof<IIMNetEventSink>(), uuidof<IContactIMStatusEvt>(),
                                   uuidof<IStockQuestionEventSink>(), uuidof<IIMLoginEventSink>()};
  // The positions are used as indices by other tests here: 0 for the net events, 2 for the
  // question counts and 3 for the sign-ins. A new or moved registration has to be followed there.
  ASSERT_EQ(state->registered.size(), 4u);
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(state->registered[i].point, order[i]);

  // These references keep the sinks alive after the core has dropped its own, as an outside holder
  // of a sink would.
  ComPtr<IIMNetEventSink> kick;
  ComPtr<IStockQuestionEventSink> counts;
  ASSERT_EQ(state->registered[0].sink->QueryInterface(kick.Put()), S_OK);
  ASSERT_EQ(state->registered[2].sink->QueryInterface(counts.Put()), S_OK);
  // Teardown unregisters in the same order as the registration and cuts the sinks off, so the
  // calls below answer S_OK and reach neither the services nor the window.
  commands.reset();
  EXPECT_EQ(state->unregistered, order);
  EXPECT_EQ(kick->OnKicked(BStr(u"elsewhere").get()), S_OK);
  LONG relogin = 0;
  EXPECT_EQ(kick->OnNetLost(&relogin), S_OK);
  EXPECT_EQ(counts->OnQuestionCountChanged(3, nullptr, 4, nullptr), S_OK);
  EXPECT_TRUE(manager->boxes.empty());
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(window.questionBoxes.empty());
}

TEST_F(MainCommandsTest, SignedInElsewhereAndLostSessionsAreTold) {
  ComPtr<IIMNetEventSink> kick;
  ASSERT_EQ(state->registered[0].sink->QueryInterface(kick.Put()), S_OK);
  EXPECT_EQ(kick->OnKicked(BStr(u"x").get()), S_OK);
  ASSERT_EQ(manager->boxes.size(), 1u);
  EXPECT_EQ(manager->boxes[0].text, u"您的帐号已经从别处登录！"_s);
  EXPECT_EQ(manager->boxes[0].caption, u"提示"_s);
  EXPECT_EQ(manager->boxes[0].kind, homedeck::kBoxOk);
  // The box has no parent window.
  EXPECT_EQ(manager->boxes[0].parent, nullptr);

  // A lost session is told by a notice that holds back no window, and that goes once the
  // client has signed in again by itself.
  LONG relogin = 0;
  EXPECT_EQ(kick->OnNetLost(&relogin), S_OK);
  EXPECT_EQ(relogin, 0);  // signing in again is the tray's or the user's
  LONG restored = 0;
  EXPECT_EQ(kick->OnNetRestored(&restored), S_OK);
  ComPtr<IIMLoginEventSink> signIns;
  ASSERT_EQ(state->registered[3].sink->QueryInterface(signIns.Put()), S_OK);
  EXPECT_EQ(signIns->OnLoginSucc(0, 2), S_OK);
  // Still the one box from the kick: the lost connection went through the offline notice instead.
  EXPECT_EQ(manager->boxes.size(), 1u);
  // The journal is read only at the end, so it shows that the notice was taken away once, not
  // whether the restored connection or the sign-in did it.
  EXPECT_EQ(journal, (Journal{u"box 您的帐号已经从别处登录！"_s, u"offline notice 与服务器的连接已断开，您已离线。"_s,
                              u"offline notice away"_s}));
}

TEST_F(MainCommandsTest, StatusCommandsChangeTheOwnStatus) {
  struct Case {
    UINT command;
    WORD ownStatus;
    HRESULT answer;
    Journal calls;
    // What the window shows afterwards; 0xFFFF means it was not told of a status.
    WORD shown;
  };
  // The last row has the centre refuse the change: the request is made, but the window keeps its
  // old display, since it is updated only after a success.
  const Case cases[] = {
      {kCmdAway, 1, S_OK, {u"status 3"_s}, 3},
      {kCmdBusy, 1, S_OK, {u"status 2"_s}, 2},
      {kCmdInvisible, 1, S_OK, {u"status 5"_s}, 5},
      {kCmdOffline, 1, S_OK, {u"status 0"_s}, 0},
      {kCmdOnline, 2, S_OK, {u"status 1"_s}, 1},
      // Online while offline signs in again first.
      {kCmdOnline, 0, S_OK, {u"relogin"_s, u"status 1"_s}, 1},
      {kCmdBusy, 1, E_FAIL, {u"status 2"_s}, 0xFFFF},
  };
  for (const Case& test : cases) {
    journal.clear();
    // Reset to a value that no command sets, so a missing update cannot pass for the right one.
    window.shownStatus = 0xFFFF;
    state->statuses[state->self] = test.ownStatus;
    center->changeAnswer = test.answer;
    EXPECT_TRUE(commands->OnCommand(test.command));
    EXPECT_EQ(journal, test.calls) << test.command;
    EXPECT_EQ(window.shownStatus, test.shown) << test.command;
  }

  journal.clear();
  // Without the centre the command still counts as handled, but nothing is asked of any service.
  withoutService(uuidof<IIMCenter>());
  EXPECT_TRUE(commands->OnCommand(kCmdOnline));
  EXPECT_TRUE(journal.empty());
}

TEST_F(MainCommandsTest, ReloginResultHidesTheLoginOrExplainsTheRefusal) {
  // Status 0 makes the online command sign in again first, and that call hands the result sink to
  // the fake centre.
  state->statuses[state->self] = 0;
  ASSERT_TRUE(commands->OnCommand(kCmdOnline));
  ASSERT_TRUE(center->reloginSink);
  // A borrowed pointer; the centre's reference keeps the sink alive through the loop.
  ISinkHelper* sink = center->reloginSink.get();

  struct Case {
    LONG code;
    DWORD returnCode;
    DWORD serverCode;
    QString prompt;
    Journal expected;
  };
  // Code -2 is success and hides the login. For -4 the return code picks the text: with 7 the
  // server code selects it, for example 0x80005 for the wrong password, and with 3 the prompt sent
  // along is shown as it is. Codes -5 and -6 are passed over in silence.
  const Case cases[] = {
      {-2, 0, 0, {}, {u"hide login"_s}},
      {-4, 7, 0x80005, {}, {u"box 密码错误"_s}},
      {-4, 7, 0x80001, {}, {u"box 帐号不存在"_s}},
      {-4, 7, 0x8000B, {}, {u"box 数据错误"_s}},
      // A code outside the table still tells the user that signing in failed.
      {-4, 7, 0x8000C, {}, {u"box 登录失败"_s}},
      {-4, 7, 0x80000, {}, {u"box 登录失败"_s}},
      {-4, 3, 0, u"服务器繁忙"_s, {u"box 服务器繁忙"_s}},
      {-5, 0, 0, {}, {}},
      {-6, 0, 0, {}, {}},
  };
  for (const Case& test : cases) {
    journal.clear();
    // A fresh record per case, so no value of the previous answer is left in it.
    const ComPtr<IBaseData> result = NewData();
    (void)result->SetDword(u"@CallbackResult_dwRetCode", test.returnCode);
    (void)result->SetDword(u"ServerRetCode", test.serverCode);
    (void)result->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(test.prompt));
    EXPECT_EQ(sink->OnResult(test.code, result.get()), S_OK);
    EXPECT_EQ(journal, test.expected) << test.code << " " << test.serverCode;
  }
}

TEST_F(MainCommandsTest, AGroupHandedOverIsJoinedUnlessTheUserIsAMember) {
  // Group 801 brings the box, 802 is joined, and 803 leaves no trace because its first argument is
  // 0. All three calls answer 0.
  state->memberOf = {801};
  EXPECT_EQ(commands->OnAddToGroup(1, 801), 0);
  EXPECT_EQ(commands->OnAddToGroup(1, 802), 0);
  EXPECT_EQ(commands->OnAddToGroup(0, 803), 0);
  EXPECT_EQ(journal, (Journal{u"box 你已经是群成员了，无需添加!"_s, u"join 802 ''"_s}));
}

TEST_F(MainCommandsTest, QuestionCountsSetTheQuestionBox) {
  struct Case {
    DWORD answers;
    DWORD questions;
    LONG centreOpen;
    bool big;
    QString text;
    QString tip;
  };
  // The number shown is answers plus questions, 2 + 3 = 5. The box turns big only if that sum is
  // not zero and the question centre is closed, so one answer with the centre open stays small.
  // The last row proves that the sum is wider than 32 bits: 4294967295 + 1 would otherwise wrap to
  // 0 and show nothing.
  const Case cases[] = {
      {2, 3, 0, true, u"   5"_s, u"新的回答：2\n新的问题：3"_s},
      {0, 0, 0, false, {}, u"问题盒子"_s},
      {1, 0, 1, false, {}, u"问题盒子"_s},
      {0xFFFFFFFF, 1, 0, true, u"   4294967296"_s, u"新的回答：4294967295\n新的问题：1"_s},
  };
  ComPtr<IStockQuestionEventSink> sink;
  ASSERT_EQ(state->registered[2].sink->QueryInterface(sink.Put()), S_OK);
  for (const Case& test : cases) {
    // Emptied per case, so the size check below proves exactly one update for each event.
    window.questionBoxes.clear();
    manager->questionCentreOpen = test.centreOpen;
    EXPECT_EQ(sink->OnQuestionCountChanged(test.answers, nullptr, test.questions, nullptr), S_OK);
    ASSERT_EQ(window.questionBoxes.size(), 1u);
    EXPECT_EQ(window.questionBoxes[0].big, test.big);
    EXPECT_EQ(window.questionBoxes[0].text, test.text);
    EXPECT_EQ(window.questionBoxes[0].tip, test.tip);
  }
}

TEST_F(MainCommandsTest, TheQuestionBoxOpensTheCentreAndMarksTheNoticesRead) {
  EXPECT_TRUE(commands->OnCommand(kCmdQuestionBox));
  EXPECT_EQ(journal, (Journal{u"question dialog 1 1 0"_s, u"mark read"_s}));
  // The box is already small and empty at this point, before any answer to the mark-read request
  // has arrived.
  ASSERT_EQ(window.questionBoxes.size(), 1u);
  EXPECT_FALSE(window.questionBoxes[0].big);
  EXPECT_TRUE(window.questionBoxes[0].text.isEmpty());

  journal.clear();
  // Here -2 means success and stays silent; the -5 below brings the error box.
  EXPECT_EQ(questions->markReadSink->OnResult(-2, nullptr), S_OK);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(questions->markReadSink->OnResult(-5, nullptr), S_OK);
  EXPECT_EQ(journal, (Journal{u"box 成员发送已读标志失败!"_s}));
}

TEST_F(MainCommandsTest, CloseButtonFollowsTheRememberedOrChosenWayOut) {
  struct Case {
    const char* name;
    // Empty when no choice was remembered, which makes the close button ask; TRUE hides and FALSE
    // quits.
    std::optional<BOOL> stored;
    INT_PTR dialog;
    // In the choice dialog 1 stands for hiding and 2 for quitting.
    int choice;
    bool remember;
    int chats;
    HRESULT answer;  // to the open-chats question
    Journal expected;
    std::vector<BOOL> writes;
  };
  const Journal ask = {u"box 您还有会话窗口未关闭，确认要退出Zorvik吗？"_s};
  const Journal choose = {u"close choice"_s};
  // Hiding never asks about open chats, as the first row shows with two of them. Quitting asks if
  // at least one is open, and a refusal stops there. A ticked "remember" is written only when the
  // choice is carried out: in the row "chosen quit, taken back" the user refuses afterwards and
  // nothing is stored. Cancelling ignores both choice and tick.
  const Case cases[] = {
      {"stored hide", TRUE, IDOK, 0, false, 2, S_OK, {u"hide"_s}, {}},
      {"stored quit, no chats", FALSE, IDOK, 0, false, 0, S_OK, kExit, {}},
      {"stored quit, chats, yes", FALSE, IDOK, 0, false, 2, S_OK, Then(ask, kExit), {}},
      {"stored quit, chats, no", FALSE, IDOK, 0, false, 2, E_FAIL, ask, {}},
      {"chosen hide, remembered", {}, IDOK, 1, true, 0, S_OK, Then(choose, {u"hide"_s}), {TRUE}},
      {"chosen hide, not remembered", {}, IDOK, 1, false, 0, S_OK, Then(choose, {u"hide"_s}), {}},
      {"chosen quit, remembered", {}, IDOK, 2, true, 0, S_OK, Then(choose, kExit), {FALSE}},
      {"chosen quit, taken back", {}, IDOK, 2, true, 1, E_FAIL, Then(choose, ask), {}},
      {"cancelled", {}, IDCANCEL, 2, true, 0, S_OK, choose, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    journal.clear();
    settings->noExit = test.stored;
    settings->noExitWrites.clear();
    // Chats add up over the cases unless the list is emptied before the new ones are opened.
    sessions->open.clear();
    openChats(test.chats);
    manager->boxes.clear();
    // The fake's answer to the question box: S_OK counts as yes, E_FAIL as no.
    manager->answers[u"ShowMessageBox"_s] = test.answer;
    window.choiceResult = test.dialog;
    window.choice = test.choice;
    window.remember = test.remember;

    commands->OnBnClickedButtonClose();
    EXPECT_EQ(journal, test.expected);
    EXPECT_EQ(settings->noExitWrites, test.writes);
    // Only cases that raised the question have a box to check; it is a yes/no box that belongs to
    // the main window.
    if (!manager->boxes.empty()) {
      EXPECT_EQ(manager->boxes[0].kind, homedeck::kBoxYesNo);
      EXPECT_EQ(manager->boxes[0].parent, window.window);
    }
  }
}

TEST_F(MainCommandsTest, ExitSavesThePositionOnlyWhenUndockedAndWorksWithoutTheExitFlow) {
  commands->OnExitDlg();
  EXPECT_EQ(journal, kExit);
  ASSERT_EQ(settings->positions.size(), 1u);
  EXPECT_EQ(settings->positions[0].first, QString(u""_s));
  EXPECT_EQ(settings->positions[0].second, window.placement);

  journal.clear();
  settings->positions.clear();
  // A dock state of 1 means docked, so no position may be saved.
  window.dockState = 1;
  withoutService(uuidof<IExitFlow>());
  commands->OnExitDlg();
  EXPECT_TRUE(settings->positions.empty());
  // Without the exit flow, its log line and its run drop out, while the other three steps stay in
  // order.
  EXPECT_EQ(journal, (Journal{u"redraw"_s, u"destroy stock panel"_s, u"end dialog"_s}));
}

TEST_F(MainCommandsTest, MenuExitPostsQuitUnlessEmbedded) {
  struct Case {
    bool exitFlow;
    DWORD invalid;
    bool embedded;
    Journal expected;
  };
  const QString invalidLog = u"log IsHomedeckInvalid() ! PostQuitMessage by CHomedeckDlg::OnMenuExit()!"_s;
  // Two conditions quit independently. An invalid state posts quit and logs it even when embedded,
  // and a window that is not embedded posts quit as well. With both true, quit is posted twice, as
  // in the fourth row. Embedded and valid posts nothing, and without the exit flow the first check
  // is left out.
  const Case cases[] = {
      {true, 0, false, {u"quit"_s}},
      {true, 0, true, {}},
      {true, 1, true, {u"quit"_s, invalidLog}},
      {true, 1, false, {u"quit"_s, invalidLog, u"quit"_s}},
      {false, 0, false, {u"quit"_s}},
  };
  for (const Case& test : cases) {
    journal.clear();
    // Removed first, then served again if the case wants it, so the previous case has no
    // influence.
    withoutService(uuidof<IExitFlow>());
    if (test.exitFlow) state->serve<IExitFlow>(exitFlow.get());
    exitFlow->homedeckInvalid = test.invalid;
    window.embedded = test.embedded;
    EXPECT_TRUE(commands->OnCommand(kCmdExit));
    EXPECT_EQ(journal, test.expected);
  }

  journal.clear();
  withoutService(uuidof<IExitFlow>());
  state->serve<IExitFlow>(exitFlow.get());
  // The window's destruction runs the exit flow under its own log text, without the redraw, panel
  // and dialog steps of OnExitDlg.
  commands->OnNcDestroy();
  EXPECT_EQ(journal, (Journal{u"log exit by CHomedeckDlg::OnNcDestroy()...\t"_s, u"exit flow"_s}));
}

TEST_F(MainCommandsTest, DialogCommandsOpenTheirDialogs) {
  struct Case {
    UINT command;
    int mainTab;
    Journal expected;
  };
  // The find command depends on the main tab: tab 1 opens page 0 and tab 0 opens page 1. The group
  // search opens page 1 even on tab 1. The empty command does nothing, yet it is reported as
  // handled.
  const Case cases[] = {
      {kCmdSettings, 0, {u"settings 0"_s}},
      {kCmdSettingsMenu, 0, {u"settings 0"_s}},
      {kCmdFind, 1, {u"find 0"_s}},
      {kCmdFind, 0, {u"find 1"_s}},
      {kCmdFindGroups, 1, {u"find 1"_s}},
      {kCmdGroupHall, 0, {u"group hall"_s}},
      {kCmdQuestionCentre, 0, {u"question dialog 1 1 0"_s}},
      {kCmdNothing, 0, {}},
      {kCmdOwnProfile, 0, {u"own profile"_s}},
      {kCmdMessageManager, 0, {u"message manager '' -1"_s}},
  };
  for (const Case& test : cases) {
    journal.clear();
    window.mainTab = test.mainTab;
    EXPECT_TRUE(commands->OnCommand(test.command));
    EXPECT_EQ(journal, test.expected) << test.command;
  }
  // The menus are the window's own.
  EXPECT_FALSE(commands->OnCommand(6073));

  // Set after construction, so the address must be looked up when the page is opened.
  state->texts[u"MobileSecurityUrl"_s] = u"https://safe.example/mobile"_s;
  EXPECT_TRUE(commands->OnCommand(kCmdCreateGroup));
  EXPECT_EQ(commands->OnMobileSecurity(), 0);
  EXPECT_TRUE(commands->OnCommand(kCmdWebSite));
  // All three land in one list in the order of the calls; the group page appears as its
  // placeholder.
  EXPECT_EQ(state->opened, (std::vector<QString>{u"(create group)"_s, u"https://safe.example/mobile"_s,
                                                 u"https://www.zorvik.com/"_s}));
}

}  // namespace
