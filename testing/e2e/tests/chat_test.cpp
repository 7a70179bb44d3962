// Two users chat through the chat windows of two real clients: each opens the conversation
// from the main window's list, types, sends with Ctrl+Return (sending with Enter is off by
// default), the other sees the entry flash, opens it, reads the message and answers; both
// histories keep both messages. The same holds for a group, whose members talk in their group
// windows, where the gift button opens the gift dialog and a gift picked on the gift page
// reaches both group windows. A face typed by its shortcut reaches the other side as a face.
// The chat's records lead to the message manager, whose search finds a word and whose export
// writes the conversation to a file.
#include <algorithm>

#include <QFile>
#include <QJsonDocument>

#include "client_fixture.h"
#include "interfaces/msg_storage.h"
#include "scenario_controls.h"
#include "testing/log_reader.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

// The message view and input box of a kind of window.
struct Boxes {
  int view;
  int input;
};
constexpr Boxes kChatBoxes{kMessageView, kInputBox};
constexpr Boxes kGroupBoxes{kGroupMessageView, kGroupInputBox};

// One conversation as each side sees it.
struct Conversation {
  const char16_t* aspect;  // where the histories keep it
  unsigned aliceOpens;     // the entry Alice double-clicks, and her record list
  unsigned bobOpens;       // the same for Bob
  const char16_t* aliceWindow;
  const char16_t* bobWindow;
  const char16_t* kind;  // the service's line: "<kind> <from> <to>"
  int mainTab;           // the main window's tab that lists it
  int subTab;            // and the tab below it (0: none)
  Boxes boxes;
};

// The question and answer of the records scenarios.
constexpr char16_t kQuestion[] = u"Sell half at the close? 收盘卖一半";
constexpr char16_t kAnswer[] = u"Keep it all. 全部持有";

class ChatTest : public TwoClientsTest {
 protected:
  // Whether the list entry `id` of `client` flashes.
  static bool flashes(ClientProcess& client, unsigned id) {
    const QJsonArray items = client.listItems();
    return std::any_of(items.begin(), items.end(), [id](const QJsonValue& i) {
      return i[u"id"_s].toInteger() == qint64(id) && i[u"flash"_s].toInt() != 0;
    });
  }

  // Alice asks Bob kQuestion in her chat window with him, his entry flashes, he opens his chat
  // window and answers kAnswer, which her window shows.
  void aliceAsksAndBobAnswers() {
    const QString aliceWindow = QString::fromUtf16(kBob.name);
    const QString bobWindow = QString::fromUtf16(kAlice.name);
    const QString answer = QString::fromUtf16(kAnswer);
    signInBoth(kAlice, kBob);
    ASSERT_TRUE(mainWindowLists(m_client, {kBob.uin}));
    ASSERT_TRUE(mainWindowLists(m_peer, {kAlice.uin}));
    ASSERT_TRUE(open(m_client, kBob.uin, kTabContacts, 0, aliceWindow));
    ASSERT_TRUE(send(m_client, aliceWindow, kChatBoxes, QString::fromUtf16(kQuestion),
                     u"message %1 %2"_s.arg(kAlice.uin).arg(kBob.uin)));
    ASSERT_TRUE(m_peer.waitUntil([&] { return flashes(m_peer, kAlice.uin); })) << "Bob's entry does not flash";
    ASSERT_TRUE(open(m_peer, kAlice.uin, kTabContacts, 0, bobWindow));
    ASSERT_TRUE(send(m_peer, bobWindow, kChatBoxes, answer, u"message %1 %2"_s.arg(kBob.uin).arg(kAlice.uin)));
    ASSERT_TRUE(shows(m_client, aliceWindow, answer));
  }

  // Opens the entry `id` from the main window's list and waits for its chat window.
  ::testing::AssertionResult open(ClientProcess& client, unsigned id, int mainTab, int subTab, const QString& window) {
    client.selectTab(mainWindow(), kMainTabs, mainTab);
    if (subTab) client.selectTab(mainWindow(), kMainSubTabs, subTab);
    if (!client.waitUntil([&] { return client.activateListItem(id); }))
      return ::testing::AssertionFailure() << "the entry " << id << " is not shown to be double-clicked";
    if (!client.waitUntil([&] { return client.isShown(window); }))
      return ::testing::AssertionFailure() << "no window \"" << window.toStdString() << "\" opens";
    return ::testing::AssertionSuccess();
  }

  // Types `text` into the window's input box and sends it with Ctrl+Return.
  ::testing::AssertionResult send(ClientProcess& client, const QString& window, Boxes boxes, const QString& text,
                                  const QString& line) {
    client.type(window, boxes.input, text);
    if (!client.waitUntil([&] { return client.richText(window, boxes.input) == text; }))
      return ::testing::AssertionFailure()
             << "the input box holds \"" << client.richText(window, boxes.input).toStdString() << "\"";
    client.press(window, boxes.input, u"Return"_s, {u"Control"_s});
    if (!m_platform.waitForLine(line))
      return ::testing::AssertionFailure() << "the service never saw \"" << line.toStdString() << "\"";
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult shows(ClientProcess& client, const QString& window, const QString& text,
                                   Boxes boxes = kChatBoxes) {
    if (client.waitUntil([&] { return client.richText(window, boxes.view).contains(text); }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the message view of \"" << window.toStdString() << "\" shows \""
                                         << client.richText(window, boxes.view).toStdString() << "\"";
  }

  ::testing::AssertionResult kept(const TestHome& home, const DemoUser& owner, const Conversation& c, unsigned key,
                                  const DemoUser& sender, const QString& text) {
    const auto stored = [&] { return storedMessages(home, owner.uin, c.aspect, key, sender.uin); };
    if (m_client.waitUntil([&] { return stored().contains(text); })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << owner.uin << "'s history keeps from " << sender.uin << ": "
                                         << stored().join(u"|"_s).toStdString();
  }

  void chat(const Conversation& c) {
    const QString aliceWindow = QString::fromUtf16(c.aliceWindow);
    const QString bobWindow = QString::fromUtf16(c.bobWindow);
    const QString kind = QString::fromUtf16(c.kind);
    const QString question = u"Shall we buy at the open? 开盘买入"_s;
    const QString answer = u"Yes, at 9:30. 好的"_s;
    signInBoth(kAlice, kBob);
    ASSERT_TRUE(mainWindowLists(m_client, {c.aliceOpens}));
    ASSERT_TRUE(mainWindowLists(m_peer, {c.bobOpens}));

    ASSERT_TRUE(open(m_client, c.aliceOpens, c.mainTab, c.subTab, aliceWindow));
    ASSERT_TRUE(
        send(m_client, aliceWindow, c.boxes, question, u"%1 %2 %3"_s.arg(kind).arg(kAlice.uin).arg(c.aliceOpens)));
    EXPECT_TRUE(shows(m_client, aliceWindow, question, c.boxes)) << "the own message";
    ASSERT_TRUE(m_peer.waitUntil([&] { return flashes(m_peer, c.bobOpens); })) << "Bob's entry does not flash";

    ASSERT_TRUE(open(m_peer, c.bobOpens, c.mainTab, c.subTab, bobWindow));
    ASSERT_TRUE(shows(m_peer, bobWindow, question, c.boxes));
    ASSERT_TRUE(send(m_peer, bobWindow, c.boxes, answer, u"%1 %2 %3"_s.arg(kind).arg(kBob.uin).arg(c.bobOpens)));
    EXPECT_TRUE(shows(m_client, aliceWindow, answer, c.boxes)) << "Alice's open window";

    for (const QString& text : {question, answer}) {
      const DemoUser& sender = text == question ? kAlice : kBob;
      EXPECT_TRUE(kept(m_home, kAlice, c, c.aliceOpens, sender, text));
      EXPECT_TRUE(kept(m_peerHome, kBob, c, c.bobOpens, sender, text));
    }
  }
};

TEST_F(ChatTest, BuddiesChatBothWays) {
  chat({MsgAspect::kBuddy, kBob.uin, kAlice.uin, kBob.name, kAlice.name, u"message", kTabContacts, 0, kChatBoxes});
}

// A face shortcut typed into the input box becomes the face (U+FFFC in the plain text), and
// the face reaches the other side.
TEST_F(ChatTest, ATypedFaceShortcutTravelsAsAFace) {
  const QString aliceWindow = QString::fromUtf16(kBob.name);
  const QString bobWindow = QString::fromUtf16(kAlice.name);
  const QString withFace = u"hi \uFFFC"_s;
  signInBoth(kAlice, kBob);
  ASSERT_TRUE(mainWindowLists(m_client, {kBob.uin}));
  ASSERT_TRUE(mainWindowLists(m_peer, {kAlice.uin}));
  ASSERT_TRUE(open(m_client, kBob.uin, kTabContacts, 0, aliceWindow));
  m_client.type(aliceWindow, kInputBox, u"hi /f07"_s);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.richText(aliceWindow, kInputBox) == withFace; }))
      << m_client.richText(aliceWindow, kInputBox).toStdString();
  m_client.press(aliceWindow, kInputBox, u"Return"_s, {u"Control"_s});
  ASSERT_TRUE(m_platform.waitForLine(u"message %1 %2"_s.arg(kAlice.uin).arg(kBob.uin)));
  ASSERT_TRUE(m_peer.waitUntil([&] { return flashes(m_peer, kAlice.uin); })) << "Bob's entry does not flash";
  ASSERT_TRUE(open(m_peer, kAlice.uin, kTabContacts, 0, bobWindow));
  EXPECT_TRUE(shows(m_peer, bobWindow, withFace));
}

// After the chat, Alice opens the message manager from the main window, clicks Bob in its
// tree and reads both messages of the conversation there.
TEST_F(ChatTest, TheMessageManagerShowsTheChat) {
  constexpr int kMessageManagerButton = 6064;
  constexpr int kCategoryTree = 6179;
  constexpr int kRecordView = 1611;
  const QString manager = u"消息管理器"_s;
  const QString aliceWindow = QString::fromUtf16(kBob.name);
  const QString question = QString::fromUtf16(kQuestion);
  const QString answer = QString::fromUtf16(kAnswer);
  ASSERT_NO_FATAL_FAILURE(aliceAsksAndBobAnswers());

  m_client.click(mainWindow(), kMessageManagerButton);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.isShown(manager); })) << "no message manager opens";
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.clickTreeItem(manager, kCategoryTree, aliceWindow); }))
      << "Bob is not in the manager's tree";
  const auto records = [&] { return m_client.richText(manager, kRecordView); };
  EXPECT_TRUE(m_client.waitUntil([&] { return records().contains(question) && records().contains(answer); }))
      << "the manager shows \"" << records().toStdString() << "\"";
}

// After the chat, Alice opens Bob's records from the chat window's record button, goes on to
// the message manager by the records' link, searches a word of her question, finds only the
// question, and exports the conversation to a file she names; the file holds both messages.
TEST_F(ChatTest, TheBuddysRecordsSearchAndExportTheChat) {
  constexpr int kRecordButton = 634;
  constexpr int kManagerLink = 6251;
  constexpr int kSearchEdit = 6168;
  constexpr int kSearchButton = 6225;
  constexpr int kRecordView = 1611;
  constexpr int kManagerToolbar = 0xE802;
  constexpr int kExportCommand = 34001;
  const QString manager = u"消息管理器"_s;
  const QString aliceWindow = QString::fromUtf16(kBob.name);
  const QString question = QString::fromUtf16(kQuestion);
  const QString answer = QString::fromUtf16(kAnswer);
  ASSERT_NO_FATAL_FAILURE(aliceAsksAndBobAnswers());

  // The records open beside the chat with the manager link.
  m_client.click(aliceWindow, kRecordButton);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.control(aliceWindow, kManagerLink)[u"visible"_s].toBool(); }))
      << "the chat window shows no records with the manager link";
  m_client.click(aliceWindow, kManagerLink);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.isShown(manager); })) << "the link opens no message manager";
  const auto shownView = [&] {
    const QJsonArray controls =
        m_client.ask({{u"op"_s, u"controls"_s}, {u"window"_s, manager}})[u"controls"_s].toArray();
    for (const QJsonValue& c : controls)
      if (c[u"id"_s].toInt() == kRecordView && c[u"visible"_s].toBool()) return c[u"rich"_s].toString();
    return QString();
  };
  ASSERT_TRUE(m_client.waitUntil([&] { return shownView().contains(question) && shownView().contains(answer); }))
      << "the manager opens on \"" << shownView().toStdString() << "\"";

  m_client.type(manager, kSearchEdit, u"close"_s);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.control(manager, kSearchEdit)[u"edit"_s] == u"close"_s; }));
  m_client.click(manager, kSearchButton);
  ASSERT_TRUE(m_client.waitUntil([&] { return shownView().contains(question) && !shownView().contains(answer); }))
      << "the search shows \"" << shownView().toStdString() << "\"";

  const QString exported = m_home.path(u"Bob's chat.txt"_s);
  ASSERT_TRUE(m_client.answerNextFileDialog(exported));
  m_client.clickButton(manager, kManagerToolbar, kExportCommand);
  ASSERT_TRUE(boxSays(u"导出成功!"_s));
  QFile file(exported);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no file " << exported.toStdString();
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(text.contains(question) && text.contains(answer)) << text.toStdString();
}

TEST_F(ChatTest, DiscussionMembersChatBothWays) {
  chat({MsgAspect::kDiscuss, kDemoDiscussion, kDemoDiscussion, u"Tea break", u"Tea break", u"discussion", kTabContacts,
        kSubTabDiscussions, kChatBoxes});
}

// The group opens from the groups tab with a double click, as a user opens it, in the group
// window.
TEST_F(ChatTest, GroupMembersChatBothWays) {
  chat({MsgAspect::kGroup, kDemoGroup, kDemoGroup, u"Morning Market(50001)", u"Morning Market(50001)", u"group",
        kTabGroups, 0, kGroupBoxes});
}

// The group window asks for the balance and the gift pages' addresses as it shows, so that one
// click on its gift button opens a gift dialog with the account's balance.
TEST_F(ChatTest, OneClickOnTheGroupWindowsGiftButtonOpensTheGiftDialogWithTheBalance) {
  constexpr int kGiftButton = 723;
  const QString window = u"Morning Market(50001)"_s;
  signInBoth(kAlice, kBob);
  ASSERT_TRUE(mainWindowLists(m_client, {kDemoGroup}));
  ASSERT_TRUE(open(m_client, kDemoGroup, kTabGroups, 0, window));
  ASSERT_TRUE(m_platform.waitForLine(u"gift page 4 %1"_s.arg(kAlice.uin)))
      << "the group window does not ask for the gift pages";
  m_client.click(window, kGiftButton);
  EXPECT_TRUE(m_client.waitUntil([&] { return m_client.shownWindowWithText(u"帐户余额：500银雀币"_s).has_value(); }))
      << "the first gift dialog does not show the balance";
}

// The group window's question button: the group's owner gets the question centre, a member
// without a role (Carol; Bob is a manager) the ask dialog of that group.
TEST_F(ChatTest, TheGroupWindowsQuestionButtonOpensTheCentreOrTheAskDialogByRank) {
  constexpr int kGroupToolBar = 59412;
  constexpr int kQuestionButton = 120009;
  const QString window = u"Morning Market(50001)"_s;
  signInBoth(kAlice, kCarol);
  ASSERT_TRUE(mainWindowLists(m_client, {kDemoGroup}));
  ASSERT_TRUE(open(m_client, kDemoGroup, kTabGroups, 0, window));
  m_client.clickButton(window, kGroupToolBar, kQuestionButton);
  EXPECT_TRUE(m_client.waitUntil([&] { return m_client.isShown(u"问题盒子"_s); }))
      << "the owner gets no question centre";

  ASSERT_TRUE(mainWindowLists(m_peer, {kDemoGroup}));
  ASSERT_TRUE(open(m_peer, kDemoGroup, kTabGroups, 0, window));
  m_peer.clickButton(window, kGroupToolBar, kQuestionButton);
  EXPECT_TRUE(m_peer.waitUntil([&] { return m_peer.isShown(u"请输入您的问题-Morning Market(50001)"_s); }))
      << "the member gets no ask dialog";
}

// Alice opens the gift dialog, picks the service's first gift on the gift page and sends it
// to Bob with a double click; the service charges her, and both group windows show the gift.
// The page's links are followed as a click on them does (the probe cannot click inside the web
// engine's drawing); a click on a blank spot of the page must not harm the client.
TEST_F(ChatTest, AGiftFromTheGiftPageReachesTheGroupWindows) {
  constexpr int kGiftButton = 723;
  constexpr int kGiftPage = 61020;
  constexpr int kReceivers = 725;
  const QString window = u"Morning Market(50001)"_s;
  const QString balanceLine = u"帐户余额：500银雀币"_s;
  signInBoth(kAlice, kBob);
  ASSERT_TRUE(mainWindowLists(m_client, {kDemoGroup}));
  ASSERT_TRUE(mainWindowLists(m_peer, {kDemoGroup}));
  ASSERT_TRUE(open(m_peer, kDemoGroup, kTabGroups, 0, window));
  ASSERT_TRUE(open(m_client, kDemoGroup, kTabGroups, 0, window));

  // The group window asked for the balance and the page addresses as it showed. The dialog
  // takes the addresses the client holds when it opens, so it opens once the client has read
  // the last of them (the service's line only says it was sent).
  ASSERT_TRUE(m_platform.waitForLine(u"gift page 4 %1"_s.arg(kAlice.uin)));
  ASSERT_TRUE(m_client.waitUntil([&] {
    const std::vector<testing_log::LogEntry> log = testing_log::readLogFile(m_home.logFile());
    return std::any_of(log.begin(), log.end(),
                       [](const testing_log::LogEntry& entry) { return entry.text.startsWith(u"btGiftNetType=4"_s); });
  })) << "the client did not read the gift pages' addresses";
  m_client.click(window, kGiftButton);
  std::optional<QString> dialog;
  ASSERT_TRUE(m_client.waitUntil([&] { return (dialog = m_client.shownWindowWithText(balanceLine)).has_value(); }))
      << "no gift dialog shows the balance";

  const QStringList served = m_platform.lines(u"gifts "_s);
  ASSERT_FALSE(served.isEmpty());
  const QString rose = served.front().mid(6) + u"/gift#id=1&pri=10"_s;
  m_client.press(*dialog, kReceivers, u"Down"_s);
  ASSERT_TRUE(m_client.waitUntil([&] {
    return m_client.control(*dialog, kReceivers)[u"choice"_s].toString() == QString::fromUtf16(kBob.name);
  })) << "Bob is not the receiver";
  // The page's view comes with the web engine, which loads at the first page: until then there is
  // nothing to click, and a follow does nothing.
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.followLink(*dialog, kGiftPage, rose); }));

  // A click into the page lands on the engine's own widget (it comes with the page's first
  // drawing), which takes the focus; the engine, and accessibility tools where they are on, ask
  // the client's accessibility code about it. The client lives on and the page takes the link
  // that follows.
  if (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) {
    ASSERT_TRUE(m_client.waitUntil([&] { return m_client.accessibilityOn(); })) << "accessibility is off";
  }
  const QPoint blank(400, 200);  // right of and below the page's gift links
  QJsonObject under;
  ASSERT_TRUE(m_client.waitUntil([&] {
    under = m_client.widgetAt(*dialog, kGiftPage, blank);
    const QString type = under[u"class"_s].toString();
    return !type.isEmpty() && type != u"QWebEngineView"_s;
  })) << "the page's view has no widget of the engine: "
      << QJsonDocument(under).toJson().toStdString();
  ASSERT_TRUE(m_client.clickInside(*dialog, kGiftPage, blank));
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.widgetAt(*dialog, kGiftPage, blank)[u"focus"_s].toBool(); }))
      << (m_client.running() ? "the page does not take the focus" : "the client ended");
  ASSERT_TRUE(m_client.followLink(*dialog, kGiftPage, rose + u"&type=double"_s));
  ASSERT_TRUE(m_platform.waitForLine(u"gift %1 %2 1 1"_s.arg(kAlice.uin).arg(kBob.uin)));

  EXPECT_TRUE(shows(m_client, window, u"您送给%1"_s.arg(QString::fromUtf16(kBob.name)), kGroupBoxes));
  EXPECT_TRUE(shows(m_peer, window,
                    u"%1(%2)送给您(%3)"_s.arg(QString::fromUtf16(kAlice.name), QString::number(kAlice.uin),
                                              QString::number(kBob.uin)),
                    kGroupBoxes));
}

// The discussion window's member page lists every member of the discussion with the count of
// those online, and follows a member going offline.
TEST_F(ChatTest, DiscussionWindowShowsItsMembersWithTheOnlineCount) {
  const QString window = u"Tea break"_s;
  signInBoth(kAlice, kBob);
  ASSERT_TRUE(mainWindowLists(m_client, {kDemoDiscussion}));
  ASSERT_TRUE(open(m_client, kDemoDiscussion, kTabContacts, kSubTabDiscussions, window));
  QJsonObject shown;
  const auto listed = [&](const QString& caption) {
    for (const QJsonValue& list : m_client.memberLists())
      if (list[u"window"_s].toString() == window && list[u"shown"_s].toBool()) shown = list.toObject();
    QList<qint64> members;
    for (const QJsonValue& uin : shown[u"members"_s].toArray()) members.append(uin.toInteger());
    std::sort(members.begin(), members.end());
    return members == QList<qint64>{kAlice.uin, kBob.uin, kCarol.uin} && shown[u"caption"_s].toString() == caption;
  };
  ASSERT_TRUE(m_client.waitUntil([&] { return listed(u"讨论组成员(2/3)"_s); }))
      << QJsonDocument(shown).toJson().toStdString();
  m_peer.callManager(u"LogoutToLogin"_s);
  EXPECT_TRUE(m_client.waitUntil([&] { return listed(u"讨论组成员(1/3)"_s); }))
      << QJsonDocument(shown).toJson().toStdString();
}

// The group window's right panel shows the group's room tree, its main room named after the
// group, with every member of the group.
TEST_F(ChatTest, GroupWindowShowsTheRoomsAndMembersInItsRightPanel) {
  const QString window = u"Morning Market(50001)"_s;
  signInBoth(kAlice, kBob);
  ASSERT_TRUE(mainWindowLists(m_client, {kDemoGroup}));
  ASSERT_TRUE(open(m_client, kDemoGroup, kTabGroups, 0, window));
  QJsonObject shown;
  QJsonArray lists;
  const auto listed = [&] {
    lists = m_client.memberLists();
    for (const QJsonValue& list : lists)
      if (list[u"window"_s].toString() == window && list[u"shown"_s].toBool() && list.toObject().contains(u"rooms"_s))
        shown = list.toObject();
    QList<qint64> members;
    for (const QJsonValue& uin : shown[u"members"_s].toArray()) members.append(uin.toInteger());
    std::sort(members.begin(), members.end());
    QStringList rooms;
    for (const QJsonValue& room : shown[u"rooms"_s].toArray()) rooms.append(room[u"name"_s].toString());
    return members == QList<qint64>{kAlice.uin, kBob.uin, kCarol.uin} && rooms.value(0) == u"Morning Market"_s;
  };
  EXPECT_TRUE(m_client.waitUntil(listed)) << QJsonDocument(lists).toJson().toStdString();
}

}  // namespace
}  // namespace e2e
