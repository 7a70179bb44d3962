// The sessions driving their windows: sending the input box and the replies that follow,
// naming a discussion after its first message, the availability tips, titles, the put-out tip
// and the group window's title, events and commands.
#include <QTextEdit>

#include "common/vec_sink.h"
#include "interfaces/contact_status.h"
#include "interfaces/discuss.h"
#include "interfaces/group_events.h"
#include "kinds_fixture.h"
#include "port/ui/edit.h"
#include "shared/cs_cmd.h"
#include "sidebar/chat_side_bar.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "testing/login/login_fakes.h"
#include "testing/manual_clock.h"
#include "testing/ui/chat_fakes.h"
#include "testing/ui/fake_group_window.h"
#include "testing/ui/scripted_menus.h"
#include "testing/ui/session_fakes.h"
#include "toolbars/input_quick_bar.h"
#include "window/blue_bar.h"
#include "window/chat_dlg.h"

namespace kinds_test {
namespace {

using testing_ui::FakeGroupWindow;
using testing_ui::SessionState;
using testing_ui::State;

// Records the session events it hears.
class EventSink final : public ComObject<EventSink, SingleThreadCount, IChatSessionEvt> {
 public:
  // Keeps the key of sent events and ignores the others, so opening or closing a session does not
  // disturb the lists that the tests compare.
  HRESULT OnChatSessionEvt(DWORD key, int event, IBaseData*) override {
    if (event == kChatSessionEvtSent) sent.push_back(key);
    return S_OK;
  }
  // Leaves allow untouched, which counts as consent.
  HRESULT QueryCloseSession(DWORD, int, BOOL*) override { return S_OK; }
  std::vector<DWORD> sent;

 private:
  ~EventSink() = default;
};

// Prepares a world in which each kind of session can be opened and can send: the own user is
// online, the group and the discussion have names, and the peer has a temporary session. Tests
// take away what they want to see fail.
class SessionsInWindows : public KindsFixture {
 protected:
  SessionsInWindows() {
    // The caller gets ownership of the window, and the fixture keeps a plain pointer to it. Each
    // new group session therefore moves the pointer on to its own window.
    talkpane::SetGroupWindowMaker([this] {
      auto window = std::make_unique<FakeGroupWindow>();
      group = window.get();
      return window;
    });
    testing_login::StatusState().status->selfStatus = 1;
    State().groups[kGroup].name = u"Morning Market"_qs;
    State().groups[kGroup].members = {kSelf};
    State().discussions[kDiscussion].name = u"Tea break"_qs;
    State().contacts[kSelf] = {u"Me"_qs, 0};
    SessionState().tempSessions[kPeer] = 0;
  }
  ~SessionsInWindows() override {
    // The sessions go first, while the clock and the other members still exist. The maker is then
    // taken back, because its lambda captures this fixture.
    State().chatSessions->open.clear();
    talkpane::SetGroupWindowMaker(nullptr);
  }

  // The open session's chat window (null for groups).
  static CChatDlg* ChatWindowOf(IChatSession* session) {
    void* window = nullptr;
    (void)session->GetWindow(&window);
    // A group session gives null here so that its window is not cast to CChatDlg; View and Input
    // use the group pointer for it instead.
    return session && window && !IsGroup(session) ? static_cast<CChatDlg*>(window) : nullptr;
  }
  static bool IsGroup(IChatSession* session) {
    DWORD key = 0;
    // Should the call fail, the type stays -1 and the session does not count as a group.
    int type = -1;
    (void)session->GetKey(&key, &type);
    return type == kChatSessionGroup;
  }
  CChatRichEdit* View(IChatSession* session) const {
    // For a group this reads the window made last, so a test must not ask for an older group
    // session's view after opening another.
    return IsGroup(session) ? group->MessageView() : ChatWindowOf(session)->MessageView();
  }
  CChatRichEdit* Input(IChatSession* session) const {
    return IsGroup(session) ? group->InputBox() : ChatWindowOf(session)->InputBox();
  }
  QString ViewText(IChatSession* session) const { return View(session)->GetTextEdit()->toPlainText(); }
  // Replaces whatever the input box holds, then sends it the way the user would. The result is
  // that of SendInput, so a refused start is visible to the caller.
  HRESULT Type(IChatSession* session, const QString& text) const {
    Input(session)->GetTextEdit()->setPlainText(text);
    return session->SendInput();
  }
  static QString Strip(CChatDlg* window) {
    auto* strip = static_cast<CBlueBar*>(window->NoticeStrip());
    // A hidden strip and a missing one both give the empty string, so a tip that has ended reads
    // the same as one that was not shown.
    return strip && strip->IsWindowVisible() ? strip->Text() : QString();
  }
  // The record is empty: the sessions look the status up themselves. A test has to change the fake
  // status before it calls this, or the event brings nothing new.
  static void FireStatus(DWORD uin) {
    const ComPtr<IBaseData> record = testing_ui::NewData();
    for (IContactIMStatusEvt* sink : CVecSink<IContactIMStatusEvt>())
      (void)sink->OnContactIMStatusEvt(1, uin, record.get());
  }

  // Time moves only when a test advances it, so tips that end after a while can be checked without
  // waiting.
  testing_support::ScopedManualClock clock;
  // Not owned, and null until the first group session opens. It must not be used once that window
  // is gone.
  FakeGroupWindow* group = nullptr;
};

TEST_F(SessionsInWindows, ASuccessfulReplyTellsEverySinkOnceAndClosesOnlyWhenSetTo) {
  for (const LONG kind : kAllTypes) {
    SCOPED_TRACE(KindName(kind));
    // Each round starts from empty records, because the checks below rely on exact sizes and on
    // index 0.
    State().chatSessions->open.clear();
    State().chatSessions->removed.clear();
    SessionState().sent.clear();
    // Set back in each round, since the previous round ended with TRUE.
    testing_ui::ChatState().closeAfterSend = FALSE;
    const auto first = EventSink::Make();
    const auto second = EventSink::Make();
    for (EventSink* sink : {first.get(), second.get()})
      ui.core().registerExtension(uuidof<IChatSessionEvt>(), static_cast<IChatSessionEvt*>(sink));
    const ComPtr<IChatSession> session = Open(kind, testing_ui::NewData().get());

    ASSERT_EQ(Type(session.get(), u"hello"_qs), S_OK);
    ASSERT_EQ(SessionState().sent.size(), 1u);
    EXPECT_EQ(SessionState().sent[0].kind, kind);
    EXPECT_EQ(SessionState().sent[0].key, KeyOf(kind));
    // The input is emptied as soon as the send has started, before any reply arrives.
    EXPECT_TRUE(Input(session.get())->GetTextEdit()->toPlainText().isEmpty());
    // A plain pointer; the entry in the sent list keeps the sink alive, so that list must not be
    // cleared while the reply is in use.
    ISendResultSink* reply = SessionState().sent[0].sink.get();
    ASSERT_TRUE(reply);

    EXPECT_EQ(reply->OnSendResult(-2, SessionState().sent[0].pack.get(), nullptr), S_OK);
    // One entry and no more: each sink hears of the message exactly once, and with the key of the
    // session that sent it.
    EXPECT_EQ(first->sent, std::vector{KeyOf(kind)});
    EXPECT_EQ(second->sent, std::vector{KeyOf(kind)});
    EXPECT_TRUE(State().chatSessions->removed.empty());
    if (kind == kChatSessionGroup) {
      EXPECT_EQ(group->closeRequests, 0);
    }

    // The setting is changed between two replies to the same sink, so it must be read when the
    // reply arrives and not when the message is sent.
    testing_ui::ChatState().closeAfterSend = TRUE;
    EXPECT_EQ(reply->OnSendResult(-2, SessionState().sent[0].pack.get(), nullptr), S_OK);
    // A group asks its window to close, whereas the other kinds have their session removed from
    // the list of open chats.
    if (kind == kChatSessionGroup) {
      EXPECT_EQ(group->closeRequests, 1);
    } else {
      ASSERT_EQ(State().chatSessions->removed.size(), 1u);
      EXPECT_EQ(State().chatSessions->removed[0].second, kind);
    }
    // Taken out again, so that the next kind does not also report to the sinks of this round.
    for (EventSink* sink : {first.get(), second.get()})
      (void)CsCmd::UnregisterExtension(uuidof<IChatSessionEvt>(), static_cast<IChatSessionEvt*>(sink));
  }
}

TEST_F(SessionsInWindows, AnInvalidMessageCodeIsOnlyTheOwnKindsAndOtherFailuresShowTheText) {
  // Temporary chats and discussions share one code; buddies and groups have their own.
  const std::pair<LONG, DWORD> ownCodes[] = {{kChatSessionBuddy, 0x2000B},
                                             {kChatSessionGroup, 0x10022},
                                             {kChatSessionTemp, 0xA0009},
                                             {kChatSessionDiscussion, 0xA0009}};
  for (const auto& [kind, ownCode] : ownCodes) {
    // Each kind meets all three codes, which gives twelve rounds. A buddy with 0x2000B must show
    // the invalid-message prompt; the same buddy with 0x10022 must show "not sent: hello".
    for (const DWORD code : {0x2000Bu, 0x10022u, 0xA0009u}) {
      SCOPED_TRACE(::testing::Message() << KindName(kind) << " code " << std::hex << code);
      State().chatSessions->open.clear();
      SessionState().sent.clear();
      const ComPtr<IChatSession> session = Open(kind, testing_ui::NewData().get());
      ASSERT_EQ(Type(session.get(), u"hello"_qs), S_OK);
      ASSERT_EQ(SessionState().sent.size(), 1u);
      const ComPtr<IBaseData> data = testing_ui::NewData();
      (void)data->SetDword(u"@CallbackResult_dwRetCode", code);
      (void)data->SetStr(u"@CallbackResult_strFailPrompt", u"server words");
      (void)SessionState().sent[0].sink->OnSendResult(-4, SessionState().sent[0].pack.get(), data.get());
      const QString text = ViewText(session.get());
      // The two texts exclude each other: exactly one of them appears, depending on whether the
      // code is the kind's own.
      EXPECT_EQ(text.contains(u"InvalidMsgPromote"_qs), code == ownCode) << text.toStdString();
      EXPECT_EQ(text.contains(u"not sent: hello"_qs), code != ownCode) << text.toStdString();
      // The reply carries a prompt from the server, but the view must not show it in either case.
      EXPECT_FALSE(text.contains(u"server words"_qs));
    }
  }
}

TEST_F(SessionsInWindows, ASendThatCannotStartShowsTheMessageThenItsFailureLine) {
  // Makes the fake refuse the send at once, so no reply follows and the session has to write the
  // failure line by itself.
  SessionState().sendAnswer = E_FAIL;
  for (const LONG kind : kAllTypes) {
    SCOPED_TRACE(KindName(kind));
    State().chatSessions->open.clear();
    const ComPtr<IChatSession> session = Open(kind, testing_ui::NewData().get());
    // The call still succeeds and the input is emptied, because the user finds the text again in
    // the view.
    EXPECT_EQ(Type(session.get(), u"hello"_qs), S_OK);
    EXPECT_TRUE(Input(session.get())->GetTextEdit()->toPlainText().isEmpty());
    QString text = ViewText(session.get());
    if (kind == kChatSessionGroup) {
      ASSERT_EQ(group->shown.size(), 1u) << "the group window shows the own message itself";
      // The name is followed by the own number in brackets.
      EXPECT_EQ(group->shown[0].sender, u"Me(10000)"_qs);
    } else {
      // The failure line contains "hello" too, but the first hit is the message if it was shown.
      const qsizetype message = text.indexOf(u"hello"_qs);
      ASSERT_GE(message, 0) << text.toStdString();
      // Cuts off everything up to the end of the message, 5 being the length of "hello". Had the
      // message been missing, the cut would fall inside the failure line and the check below would
      // fail, so the order is tested as well.
      text = text.mid(message + 5);
    }
    EXPECT_TRUE(text.contains(u"not sent: hello"_qs)) << text.toStdString();
  }
}

TEST_F(SessionsInWindows, WithoutAKernelSessionNothingIsShownAndTheInputStays) {
  for (const LONG kind : kAllTypes) {
    SCOPED_TRACE(KindName(kind));
    State().chatSessions->open.clear();
    // Marked before the session opens, so it has no kernel session from the start.
    SessionState().noSession.insert({kind, KeyOf(kind)});
    SessionState().tempSessions.clear();  // an expired temporary session
    const ComPtr<IChatSession> session = Open(kind, testing_ui::NewData().get());
    // The view may already hold an opening text, so it is compared with its state before the
    // attempt and not with an empty string.
    const QString before = ViewText(session.get());
    EXPECT_EQ(Type(session.get(), u"hello"_qs), E_FAIL);
    // Unlike a send that fails on its way, this one keeps the text in the box, as no trace of it
    // is left in the view.
    EXPECT_EQ(Input(session.get())->GetTextEdit()->toPlainText(), u"hello"_qs);
    EXPECT_EQ(ViewText(session.get()), before);
    EXPECT_TRUE(SessionState().sent.empty());
  }
}

TEST_F(SessionsInWindows, TheTemporarySessionNamesThePartnerInItsContextBeforeSending) {
  const ComPtr<IBaseData> context = testing_ui::NewData();
  (void)context->SetDword(u"dwRootUin", 50001);
  const ComPtr<IChatSession> session = Open(kChatSessionTemp, context.get());
  ASSERT_EQ(Type(session.get(), u"hello"_qs), S_OK);
  DWORD to = 0;
  // Read from the object handed to Open, so the session must have written into the caller's
  // context and not into a copy.
  EXPECT_EQ(context->GetDword(u"dwToUin", &to), S_OK);
  EXPECT_EQ(to, kPeer);
  EXPECT_EQ(SessionState().tempLookUps.back(), kPeer);
}

TEST_F(SessionsInWindows, TheFirstMessageOfAnUnnamedDiscussionNamesIt) {
  struct Case {
    const char* name;
    QString discussionName;
    QString text;
    // Also used as the face index to insert, so 0 or more means a face stands in front.
    int faceFirst;  // a face before the text; -1: none
    std::vector<QString> renames;
  };
  const QString forty(40, u'x');
  // A face at the start gives the placeholder name alone, and the text after it is dropped. Long
  // text is cut, so 40 characters leave 27. A discussion that has a name expects no rename at all.
  const Case cases[] = {
      {"text", {}, u"hello"_qs, -1, {u"hello"_qs}},
      {"face first", {}, u"hello"_qs, 14, {u"[表情]"_qs}},
      {"long text", {}, forty, -1, {forty.left(27)}},
      {"named", u"Tea break"_qs, u"hello"_qs, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    State().chatSessions->open.clear();
    State().discussions[kDiscussion].name = c.discussionName;
    // The same discussion serves all cases, so renames of the case before would otherwise be
    // counted here.
    State().discussions[kDiscussion].renames.clear();
    const ComPtr<IChatSession> session = Open(kChatSessionDiscussion);
    CChatRichEdit* input = Input(session.get());
    // The box is filled step by step instead of through Type, which would replace the whole
    // content and with it the face.
    input->GetTextEdit()->clear();
    if (c.faceFirst >= 0) {
      ASSERT_EQ(RichEditInsertSysFace(*input, c.faceFirst), S_OK);
    }
    // Inserted at the cursor, so the text lands behind the face if there is one.
    input->GetTextEdit()->textCursor().insertText(c.text);
    ASSERT_EQ(session->SendInput(), S_OK);
    EXPECT_EQ(State().discussions[kDiscussion].renames, c.renames);
  }
}

TEST_F(SessionsInWindows, TheTopicEditorOpensWithTheNameAndLeavingItRenamesTheDiscussion) {
  State().discussions[kDiscussion].name = u"Tea"_qs;
  const ComPtr<IChatSession> session = Open(kChatSessionDiscussion);
  CChatDlg* window = ChatWindowOf(session.get());
  // The first header line shows the general word for a discussion, not the name "Tea"; that one
  // appears in the editor.
  EXPECT_EQ(window->HeaderName(), u"讨论组"_qs);
  // Sends a mouse code for the header and returns the session's answer. Below, 4 opens the editor
  // and 0 closes it and takes over its text.
  const auto header = [&session](BYTE mouse) {
    ComPtr<IBaseData> data = testing_ui::NewData();
    (void)data->SetByte(kChatMouseEventKey, mouse);
    return session->OnWindowEvent(kChatEventHeaderMouse, data.get());
  };
  EXPECT_EQ(header(4), S_OK);
  CEdit* edit = window->TopicEdit();
  EXPECT_TRUE(edit->IsWindowVisible());
  EXPECT_EQ(edit->GetWindowText(), u"Tea"_qs);
  EXPECT_EQ(edit->GetLimitText(), 16u);
  edit->SetWindowText(u"Lunch"_qs);
  EXPECT_EQ(header(0), S_OK);
  EXPECT_FALSE(edit->IsWindowVisible());
  EXPECT_EQ(State().discussions[kDiscussion].renames, std::vector{u"Lunch"_qs});
  // The rename happens once: with the editor closed, the same code is refused instead of storing
  // the name again.
  EXPECT_EQ(header(0), E_FAIL) << "the editor is closed now";

  // A changed discussion is read again; another discussion's change is not.
  State().discussions[kDiscussion].name = u"Supper"_qs;
  // The new name is already in place when this event arrives, so a session that did not compare
  // the key would show "Supper" too early.
  for (IDiscussEventSink* sink : CVecSink<IDiscussEventSink>())
    (void)sink->OnDiscussEvent(102, kDiscussion + 1, nullptr);
  EXPECT_FALSE(window->HeaderSecondLine().contains(u"Supper"_qs) || window->HeaderName().contains(u"Supper"_qs));
  for (IDiscussEventSink* sink : CVecSink<IDiscussEventSink>()) (void)sink->OnDiscussEvent(102, kDiscussion, nullptr);
  // Either header line may carry the name; the test fixes that it is shown, not where.
  EXPECT_TRUE(window->HeaderSecondLine().contains(u"Supper"_qs) || window->HeaderName().contains(u"Supper"_qs));
}

TEST_F(SessionsInWindows, AvailabilityTipsFollowTheContactWhileTheOwnUserIsOnline) {
  // A reference into the fake, so later assignments are what the sessions read. In this test 0
  // gives the offline tip, 2 the away tip and 1 no tip.
  auto& statuses = testing_login::StatusState().status->others;
  statuses[kPeer] = 0;
  const ComPtr<IChatSession> buddy = Open(kChatSessionBuddy);
  const ComPtr<IChatSession> temp = Open(kChatSessionTemp, testing_ui::NewData().get());
  CChatDlg* window = ChatWindowOf(buddy.get());
  EXPECT_EQ(Strip(window), u"BuddyOffLineTip"_qs);
  EXPECT_EQ(Strip(ChatWindowOf(temp.get())), u"BuddyOffLineTip"_qs);
  // Moves both windows by the same time, so the difference below comes from the kind of chat.
  clock->advance(5000);
  EXPECT_EQ(Strip(window), u"BuddyOffLineTip"_qs) << "a buddy's tip stays";
  EXPECT_EQ(Strip(ChatWindowOf(temp.get())), QString()) << "a temporary chat's tip ends";

  statuses[kPeer] = 2;
  FireStatus(kPeer);
  EXPECT_EQ(Strip(window), u"BuddyAwayTip"_qs);
  // Changed before the other contact's event on purpose: a session that reacted to it would look
  // up 1 and drop the away tip.
  statuses[kPeer] = 1;
  FireStatus(kPeer + 1);
  EXPECT_EQ(Strip(window), u"BuddyAwayTip"_qs) << "another contact's event";
  FireStatus(kPeer);
  EXPECT_EQ(Strip(window), QString());
  testing_login::StatusState().status->selfStatus = 0;
  // A contact with this status had the offline tip at the start of the test, so its absence now is
  // due to the own status alone.
  statuses[kPeer] = 0;
  FireStatus(kPeer);
  EXPECT_EQ(Strip(window), QString()) << "nothing while the own user is offline";
}

TEST_F(SessionsInWindows, TitlesShowTheRemarkForBuddiesOnlyAndTheLongNickname) {
  State().contacts[kPeer] = {u"Bob Li"_qs, 0};
  // Nickname and remark differ by design, so each title shows which of the two was used.
  State().remarks->records[kPeer] = u"Bobby"_qs;
  testing_ui::ChatState().longNicks[kPeer] = u"Buy low"_qs;
  const ComPtr<IChatSession> buddy = Open(kChatSessionBuddy);
  EXPECT_EQ(ChatWindowOf(buddy.get())->HeaderName(), u"Bobby"_qs);
  // Only the end is checked, because the line may have something in front of the nickname text.
  EXPECT_TRUE(ChatWindowOf(buddy.get())->HeaderSecondLine().endsWith(u"Buy low"_qs))
      << ChatWindowOf(buddy.get())->HeaderSecondLine().toStdString();
  const ComPtr<IChatSession> temp = Open(kChatSessionTemp, testing_ui::NewData().get());
  // The same contact with the same remark, yet a temporary chat shows the nickname.
  EXPECT_EQ(ChatWindowOf(temp.get())->HeaderName(), u"Bob Li"_qs);
}

TEST_F(SessionsInWindows, TheSideBarOpensOnTheProfileAsSetOrWhenTheWindowAsksForIt) {
  testing_ui::ChatState().showSidebar = TRUE;
  const ComPtr<IChatSession> shown = Open(kChatSessionBuddy);
  ASSERT_TRUE(ChatWindowOf(shown.get())->SideBar());
  EXPECT_FALSE(ChatWindowOf(shown.get())->SidePanelHidden());

  State().chatSessions->open.clear();
  testing_ui::ChatState().showSidebar = FALSE;
  const ComPtr<IChatSession> hidden = Open(kChatSessionBuddy);
  CChatDlg* window = ChatWindowOf(hidden.get());
  CChatSideBar* bar = window->SideBar();
  // Both states are allowed: the bar may not have been made yet, or it may exist and be hidden.
  EXPECT_TRUE(!bar || !bar->IsWindowVisible());
  // The window's side toggle asks the session for its bar (control 2005).
  window->ShowSidePanel();
  ASSERT_TRUE(window->SideBar());
  EXPECT_TRUE(window->SideBar()->IsWindowVisible());
  EXPECT_FALSE(window->SidePanelHidden());
}

TEST_F(SessionsInWindows, ThePutOutTipFollowsTheTemporaryBlackList) {
  const ComPtr<IChatSession> temp = Open(kChatSessionTemp, testing_ui::NewData().get());
  CInputQuickBar* bar = ChatWindowOf(temp.get())->QuickBar();
  ASSERT_TRUE(bar);
  // Finds the button by its command, not its position; a missing button gives an empty string and
  // so fails the comparisons below.
  const auto tip = [bar] {
    const int index = bar->CommandToIndex(1006);
    return index < 0 ? QString() : bar->GetButton(index)->strTip;
  };
  // Fired with the key of a different contact, because the black list is shared: the session has
  // to read it again whatever key the event names.
  const auto fire = [](int event) {
    for (IChatSessionEvt* sink : CVecSink<IChatSessionEvt>()) (void)sink->OnChatSessionEvt(kPeer + 5, event, nullptr);
  };
  testing_ui::ChatState().settings.tempBlackList = {kPeer};
  fire(kChatSessionEvtBlackList);
  EXPECT_EQ(tip(), u"ContactUndoPutOut"_qs);
  testing_ui::ChatState().settings.tempBlackList.clear();
  // The list is empty by now, so the old tip shows that this event does not cause a new read. The
  // next one does, and the tip changes.
  fire(kChatSessionEvtSent);
  EXPECT_EQ(tip(), u"ContactUndoPutOut"_qs) << "only event 8";
  fire(kChatSessionEvtBlackList);
  EXPECT_EQ(tip(), u"ContactPutOut"_qs);
}

TEST_F(SessionsInWindows, TheOwnMessageCarriesTheOwnNameOrUin) {
  // With the name "Me" the view must show it; with an empty name it must fall back to the number
  // 10000.
  for (const QString& name : {u"Me"_qs, QString()}) {
    SCOPED_TRACE(name.toStdString());
    State().chatSessions->open.clear();
    State().contacts[kSelf].name = name;
    const ComPtr<IChatSession> buddy = Open(kChatSessionBuddy);
    ASSERT_EQ(Type(buddy.get(), u"hello"_qs), S_OK);
    EXPECT_TRUE(ViewText(buddy.get()).contains(name.isEmpty() ? u"10000"_qs : name))
        << ViewText(buddy.get()).toStdString();
  }
}

TEST_F(SessionsInWindows, TheOpeningTextIsALineOfItsOwnAboveTheFirstMessage) {
  // Groups are left out, as their window shows the own message itself.
  for (const LONG kind : {kChatSessionBuddy, kChatSessionTemp, kChatSessionDiscussion}) {
    SCOPED_TRACE(KindName(kind));
    State().chatSessions->open.clear();
    const ComPtr<IChatSession> session = Open(kind, testing_ui::NewData().get());
    ASSERT_EQ(Type(session.get(), u"hello"_qs), S_OK);
    // One line each is expected for the opening text, the sender and the message. If the opening
    // text did not end its line, the sender would run into it and both would fail.
    const QStringList lines = ViewText(session.get()).split(u'\n');
    ASSERT_GE(lines.size(), 3) << ViewText(session.get()).toStdString();
    EXPECT_EQ(lines[0], u"DefaultPromote"_qs);
    EXPECT_TRUE(lines[1].startsWith(u"Me"_qs)) << lines[1].toStdString();  // with the Uin in discussions
    EXPECT_EQ(lines[2], u"hello"_qs);
  }
}

// Adds nothing to the fixture; the separate name gathers the tests that look at the group window.
class GroupWindowSession : public SessionsInWindows {};

TEST_F(GroupWindowSession, TheTitleCarriesTheNumberAndTheNoticeItsFirstLine) {
  // The dots stand for further lines: "Open at nine\nBring charts" is shown as "Open at nine...",
  // while the single line stays as it is. A group without a notice gives an empty string.
  const std::pair<std::optional<QString>, QString> cases[] = {
      {u"Open at nine\nBring charts"_qs, u"Open at nine..."_qs},
      {u"Open at nine"_qs, u"Open at nine"_qs},
      {std::nullopt, QString()},
  };
  for (const auto& [notice, shown] : cases) {
    SCOPED_TRACE(shown.toStdString());
    State().chatSessions->open.clear();
    State().groups[kGroup].notice = notice;
    const ComPtr<IChatSession> session = Open(kChatSessionGroup);
    ASSERT_TRUE(group);
    ASSERT_FALSE(group->titles.empty());
    // The last title counts, since the window may be given more than one while it opens.
    EXPECT_EQ(group->titles.back(), std::pair(u"Morning Market(50001)"_qs, shown));
    EXPECT_EQ(group->sidePages, (std::vector<UINT>{30586, 30589}));
    EXPECT_TRUE(group->toolBar);
  }
}

TEST_F(GroupWindowSession, AGroupThatCannotBeFoundGetsNoToolbar) {
  State().groups.clear();
  const ComPtr<IChatSession> session = Open(kChatSessionGroup);
  ASSERT_TRUE(group);
  EXPECT_FALSE(group->toolBar);
  // With no name to be found, the number takes its place and still stands in the brackets.
  EXPECT_EQ(group->titles.back().first, u"50001(50001)"_qs);
  EXPECT_EQ(PressButton(session.get(), 120013), S_OK) << "commands still work without the bar";
}

TEST_F(GroupWindowSession, GroupEventsReachTheWindowAsTheirKindWants) {
  const ComPtr<IChatSession> session = Open(kChatSessionGroup);
  // The event carries its data object as an integer, so null becomes 0. The pointer is not counted
  // there, and the caller must keep the object alive during the call.
  const auto fire = [](LONG event, IBaseData* data) {
    for (IGroupEventSink* sink : CVecSink<IGroupEventSink>())
      (void)sink->OnGroupEvent(event, kGroup, reinterpret_cast<std::uintptr_t>(data));
  };
  State().groups[kGroup].notice = u"New notice"_qs;
  fire(GroupEvent::kInfoChanged, nullptr);
  // The event brought no data, so the session must have read the notice from the group again.
  EXPECT_EQ(group->titles.back().second, u"New notice"_qs);
  const ComPtr<IBaseData> picture = testing_ui::NewData();
  (void)picture->SetGuid(u"guidPic", "{11111111-2222-3333-4444-555555555555}"_guid);
  (void)picture->SetBool(u"bSuccess", FALSE);
  fire(GroupEvent::kPicturesArrived, picture.get());
  const ComPtr<IBaseData> failure = testing_ui::NewData();
  (void)failure->SetStr(u"strPicError", u"picture lost");
  fire(GroupEvent::kPictureFailed, failure.get());
  // The same event without data must pass without a crash and without reaching the window's lists.
  fire(GroupEvent::kPictureFailed, nullptr);
  fire(GroupEvent::kReceiveSettingsChanged, nullptr);
  fire(GroupEvent::kCreatorChanged, nullptr);
  EXPECT_TRUE(ViewText(session.get()).contains(u"picture lost"_qs));
  // Six events were fired, and the window itself is told of just this one.
  EXPECT_EQ(group->groupEvents, std::vector<LONG>{GroupEvent::kReceiveSettingsChanged});
  // The member list gets three of the six, in the order they were fired. The picture events are
  // missing, as they concern the message view.
  const std::vector<std::pair<DWORD, LONG>> passed{{kGroup, GroupEvent::kInfoChanged},
                                                   {kGroup, GroupEvent::kReceiveSettingsChanged},
                                                   {kGroup, GroupEvent::kCreatorChanged}};
  EXPECT_EQ(group->memberListEvents, passed);
}

TEST_F(GroupWindowSession, CommandsReachTheGroupWindow) {
  const ComPtr<IChatSession> session = Open(kChatSessionGroup);
  EXPECT_EQ(session->DoAction(kChatActionJoinLesson, nullptr), S_OK);
  EXPECT_EQ(group->lessonJoins, 1);
  EXPECT_EQ(PressButton(session.get(), 120004), S_OK);
  EXPECT_EQ(PressButton(session.get(), 120007), S_OK);
  testing_ui::ScriptedMenus menus;
  // Answers the menu that the third button opens, so the command runs without a user.
  menus.choice = 2013;
  EXPECT_EQ(PressButton(session.get(), 120009, true), S_OK);
  // Lets queued work run before the messages are read.
  QCoreApplication::processEvents();
  std::vector<std::pair<UINT, WPARAM>> posted;
  // Reduced to id and first parameter, which is all the comparison needs.
  for (const auto& message : group->window.messages) posted.emplace_back(message.id, message.wParam);
  // The order follows the three presses: the first two share an id and differ in the parameter, 1
  // and then 0, and the menu choice adds the last.
  EXPECT_EQ(posted, (std::vector<std::pair<UINT, WPARAM>>{{1226, 1}, {1226, 0}, {1227, 1}}));
  const ComPtr<IBaseData> notify = testing_ui::NewData();
  (void)notify->SetInt(u"nMsgType", 1027);
  (void)notify->SetDword(u"dwID", 30001);
  EXPECT_EQ(session->OnNotify(notify.get()), S_OK);
  EXPECT_EQ(group->rightPanelRedraws, 1);
}

}  // namespace
}  // namespace kinds_test
