// Two users chat through the chat windows of two real clients: each opens the conversation
// from the main window's list, types, sends with Ctrl+Return (sending with Enter is off by
// default), the other sees the entry flash, opens it, reads the message and answers; both
// histories keep both messages. A face typed by its shortcut reaches the other side as a face.
#include "client_fixture.h"
#include "interfaces/msg_storage.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

constexpr int kMessageView = 533;
constexpr int kInputBox = 538;

// One conversation as each side sees it.
struct Conversation {
  const char16_t* aspect;  // where the histories keep it
  unsigned aliceOpens;     // the entry Alice double-clicks, and her record list
  unsigned bobOpens;       // the same for Bob
  const char16_t* aliceWindow;
  const char16_t* bobWindow;
  const char16_t* kind;  // the service's line: "<kind> <from> <to>"
  bool behindTab;        // listed under the discussions tab
};

class ChatTest : public TwoClientsTest {
 protected:
  // Whether the list entry `id` of `client` flashes.
  static bool flashes(ClientProcess& client, unsigned id) {
    const QJsonArray items = client.listItems();
    return std::any_of(items.begin(), items.end(), [id](const QJsonValue& i) {
      return i[u"id"_s].toInteger() == qint64(id) && i[u"flash"_s].toInt() != 0;
    });
  }

  // Opens the entry `id` from the main window's list and waits for its chat window.
  ::testing::AssertionResult open(ClientProcess& client, unsigned id, bool behindTab, const QString& window) {
    client.selectTab(mainWindow(), kMainTabs, kTabContacts);
    if (behindTab) client.selectTab(mainWindow(), kMainSubTabs, kSubTabDiscussions);
    if (!client.waitUntil([&] { return client.activateListItem(id); }))
      return ::testing::AssertionFailure() << "the entry " << id << " is not shown to be double-clicked";
    if (!client.waitUntil([&] { return client.isShown(window); }))
      return ::testing::AssertionFailure() << "no window \"" << window.toStdString() << "\" opens";
    return ::testing::AssertionSuccess();
  }

  // Types `text` into the window's input box and sends it with Ctrl+Return.
  ::testing::AssertionResult send(ClientProcess& client, const QString& window, const QString& text,
                                  const QString& line) {
    client.type(window, kInputBox, text);
    if (!client.waitUntil([&] { return client.richText(window, kInputBox) == text; }))
      return ::testing::AssertionFailure()
             << "the input box holds \"" << client.richText(window, kInputBox).toStdString() << "\"";
    client.press(window, kInputBox, u"Return"_s, {u"Control"_s});
    if (!m_platform.waitForLine(line))
      return ::testing::AssertionFailure() << "the service never saw \"" << line.toStdString() << "\"";
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult shows(ClientProcess& client, const QString& window, const QString& text) {
    if (client.waitUntil([&] { return client.richText(window, kMessageView).contains(text); }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the message view of \"" << window.toStdString() << "\" shows \""
                                         << client.richText(window, kMessageView).toStdString() << "\"";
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

    ASSERT_TRUE(open(m_client, c.aliceOpens, c.behindTab, aliceWindow));
    ASSERT_TRUE(send(m_client, aliceWindow, question, u"%1 %2 %3"_s.arg(kind).arg(kAlice.uin).arg(c.aliceOpens)));
    EXPECT_TRUE(shows(m_client, aliceWindow, question)) << "the own message";
    ASSERT_TRUE(m_peer.waitUntil([&] { return flashes(m_peer, c.bobOpens); })) << "Bob's entry does not flash";

    ASSERT_TRUE(open(m_peer, c.bobOpens, c.behindTab, bobWindow));
    ASSERT_TRUE(shows(m_peer, bobWindow, question));
    ASSERT_TRUE(send(m_peer, bobWindow, answer, u"%1 %2 %3"_s.arg(kind).arg(kBob.uin).arg(c.bobOpens)));
    EXPECT_TRUE(shows(m_client, aliceWindow, answer)) << "Alice's open window";

    for (const QString& text : {question, answer}) {
      const DemoUser& sender = text == question ? kAlice : kBob;
      EXPECT_TRUE(kept(m_home, kAlice, c, c.aliceOpens, sender, text));
      EXPECT_TRUE(kept(m_peerHome, kBob, c, c.bobOpens, sender, text));
    }
  }
};

TEST_F(ChatTest, BuddiesChatBothWays) {
  chat({MsgAspect::kBuddy, kBob.uin, kAlice.uin, kBob.name, kAlice.name, u"message", false});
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
  ASSERT_TRUE(open(m_client, kBob.uin, false, aliceWindow));
  m_client.type(aliceWindow, kInputBox, u"hi /f07"_s);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.richText(aliceWindow, kInputBox) == withFace; }))
      << m_client.richText(aliceWindow, kInputBox).toStdString();
  m_client.press(aliceWindow, kInputBox, u"Return"_s, {u"Control"_s});
  ASSERT_TRUE(m_platform.waitForLine(u"message %1 %2"_s.arg(kAlice.uin).arg(kBob.uin)));
  ASSERT_TRUE(m_peer.waitUntil([&] { return flashes(m_peer, kAlice.uin); })) << "Bob's entry does not flash";
  ASSERT_TRUE(open(m_peer, kAlice.uin, false, bobWindow));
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
  const QString bobWindow = QString::fromUtf16(kAlice.name);
  const QString question = u"Sell half at the close? 收盘卖一半"_s;
  const QString answer = u"Keep it all. 全部持有"_s;
  signInBoth(kAlice, kBob);
  ASSERT_TRUE(mainWindowLists(m_client, {kBob.uin}));
  ASSERT_TRUE(mainWindowLists(m_peer, {kAlice.uin}));
  ASSERT_TRUE(open(m_client, kBob.uin, false, aliceWindow));
  ASSERT_TRUE(send(m_client, aliceWindow, question, u"message %1 %2"_s.arg(kAlice.uin).arg(kBob.uin)));
  ASSERT_TRUE(m_peer.waitUntil([&] { return flashes(m_peer, kAlice.uin); })) << "Bob's entry does not flash";
  ASSERT_TRUE(open(m_peer, kAlice.uin, false, bobWindow));
  ASSERT_TRUE(send(m_peer, bobWindow, answer, u"message %1 %2"_s.arg(kBob.uin).arg(kAlice.uin)));
  ASSERT_TRUE(shows(m_client, aliceWindow, answer));

  m_client.click(mainWindow(), kMessageManagerButton);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.isShown(manager); })) << "no message manager opens";
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.clickTreeItem(manager, kCategoryTree, aliceWindow); }))
      << "Bob is not in the manager's tree";
  const auto records = [&] { return m_client.richText(manager, kRecordView); };
  EXPECT_TRUE(m_client.waitUntil([&] { return records().contains(question) && records().contains(answer); }))
      << "the manager shows \"" << records().toStdString() << "\"";
}

TEST_F(ChatTest, DiscussionMembersChatBothWays) {
  chat({MsgAspect::kDiscuss, kDemoDiscussion, kDemoDiscussion, u"Tea break", u"Tea break", u"discussion", true});
}

}  // namespace
}  // namespace e2e
