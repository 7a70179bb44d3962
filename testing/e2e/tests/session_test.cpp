// A signed-in client in use: a message from a buddy arrives, flashes in the buddy list and is
// kept in the account's history; a server that closes the connection is told to the user; a
// second start with a join link hands the group on to the running main window.
#include "client_fixture.h"
#include "interfaces/msg_storage.h"
#include "scenario_controls.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

TEST_F(ClientTest, BuddysMessageArrivesFlashesAndIsKept) {
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin}));
  const QString text = u"Shall we buy at the open? 开盘买入"_s;
  m_platform.send(u"message %1 %2 %3"_s.arg(kBob.uin).arg(kAlice.uin).arg(text));
  ASSERT_TRUE(m_platform.waitForLine(u"message 10002 10001"_s));
  EXPECT_TRUE(m_client.waitUntil([&] {
    const QJsonArray items = m_client.listItems();
    return std::any_of(items.begin(), items.end(), [](const QJsonValue& i) {
      return i[u"id"_s].toInteger() == kBob.uin && i[u"flash"_s].toInt() != 0;
    });
  })) << "Bob's entry does not flash";
  const auto kept = [&] { return storedMessages(m_home, kAlice.uin, MsgAspect::kBuddy, kBob.uin, kBob.uin); };
  EXPECT_TRUE(m_client.waitUntil([&] { return kept().contains(text); }))
      << "the history keeps " << kept().join(u"|"_s).toStdString();
}

TEST_F(ClientTest, GroupAndDiscussionMessagesFlashTheirRows) {
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kDemoGroup, kDemoDiscussion}));
  for (const auto& [kind, id] : {std::pair{u"group"_s, kDemoGroup}, std::pair{u"discussion"_s, kDemoDiscussion}}) {
    m_platform.send(u"%1 %2 %3 Buy at the open?"_s.arg(kind).arg(kBob.uin).arg(id));
    ASSERT_TRUE(m_platform.waitForLine(u"%1 %2 %3"_s.arg(kind).arg(kBob.uin).arg(id)));
    EXPECT_TRUE(m_client.waitUntil([&, id = id] {
      const QJsonArray items = m_client.listItems();
      return std::any_of(items.begin(), items.end(), [id](const QJsonValue& i) {
        return i[u"id"_s].toInteger() == id && i[u"flash"_s].toInt() != 0;
      });
    })) << kind.toStdString()
        << " row does not flash";
  }
}

// The notice holds back no window and goes by itself once the client has signed in again.
TEST_F(ClientTest, ServerClosingTheConnectionIsToldUntilTheClientSignsInAgain) {
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin}));
  const qsizetype signIns = m_platform.lines(u"signed-in 10001"_s).size();
  m_platform.send(u"drop"_s);
  const QString box = QString::fromUtf16(kBoxTitle);
  ASSERT_TRUE(m_client.waitUntil([&] {
    return m_client.isShown(box) && m_client.control(box, kBoxText)[u"text"_s].toString().contains(u"连接"_s);
  })) << "the lost connection is not told";
  EXPECT_FALSE(shownWindow(m_client, mainWindow())[u"blocked"_s].toBool()) << "the notice holds the main window back";
  ASSERT_TRUE(m_client.waitUntil([&] { return m_platform.lines(u"signed-in 10001"_s).size() > signIns; }, 90000))
      << "the client does not sign in again";
  EXPECT_TRUE(m_client.waitUntil([&] { return !m_client.isShown(box); })) << "the notice stays after the sign-in";
}

// The second launcher finds the running main window and ends; Alice is a member of the group
// already, which that window tells her. The launcher gives up waiting for the answer while the
// box is open and goes; pressing OK afterwards answers nobody, and the client goes on.
TEST_F(ClientTest, ASecondStartWithAJoinLinkReachesTheRunningMainWindow) {
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kDemoGroup}));
  EXPECT_TRUE(RunClientToEnd(m_home, {u"zv://join?addtogroup=%1"_s.arg(kDemoGroup)}));
  EXPECT_TRUE(boxSays(u"你已经是群成员了"_s));
  EXPECT_TRUE(m_client.running());
  EXPECT_TRUE(mainWindowLists({kDemoGroup}));
}

// A field ("status", "flash") of the entry `id` in the contact lists of `client`; -1 when
// no list has the entry.
int listed(ClientProcess& client, qint64 id, const QString& field) {
  const QJsonArray items = client.listItems();
  const auto found =
      std::find_if(items.begin(), items.end(), [id](const QJsonValue& i) { return i[u"id"_s].toInteger() == id; });
  return found == items.end() ? -1 : (*found)[field].toInt();
}

TEST_F(TwoClientsTest, UsersSignedInAtOnceSeeEachOtherOnlineAndTheirOwnMessagesOnly) {
  signInBoth(kAlice, kBob);
  ASSERT_TRUE(mainWindowLists(m_client, {kBob.uin, kCarol.uin}));
  ASSERT_TRUE(mainWindowLists(m_peer, {kAlice.uin, kCarol.uin}));
  // Whoever signed in first hears of the other by a push, the other by its list.
  for (const auto& [client, other] : {std::pair{&m_client, kBob.uin}, std::pair{&m_peer, kAlice.uin}})
    EXPECT_TRUE(client->waitUntil([shown = client, uin = other] { return listed(*shown, uin, u"status"_s) > 0; }))
        << other << " is shown offline";
  EXPECT_TRUE(m_platform.lines(u"signed-out"_s).isEmpty());

  m_platform.send(u"message %1 %2 To Bob only"_s.arg(kCarol.uin).arg(kBob.uin));
  ASSERT_TRUE(m_platform.waitForLine(u"message 10003 10002"_s));
  EXPECT_TRUE(m_peer.waitUntil([&] { return listed(m_peer, kCarol.uin, u"flash"_s) > 0; }));
  EXPECT_EQ(listed(m_client, kCarol.uin, u"flash"_s), 0);
}

TEST_F(ClientTest, EntriesAreDoubleClickedWhereShownTheirFolderUnfoldedFirst) {
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin, kDemoDiscussion}));
  // The group list shows first, over the buddy list.
  EXPECT_FALSE(m_client.activateListItem(kBob.uin));
  ASSERT_TRUE(m_client.folded(kBob.uin));
  m_client.selectTab(mainWindow(), kMainTabs, kTabContacts);
  // The buddies' folder starts folded: its header is clicked first, then the entry.
  EXPECT_TRUE(m_client.waitUntil([&] { return m_client.activateListItem(kBob.uin); }));
  EXPECT_FALSE(m_client.folded(kBob.uin));

  // The discussion list is behind its tab.
  EXPECT_FALSE(m_client.activateListItem(kDemoDiscussion));
  m_client.selectTab(mainWindow(), kMainSubTabs, kSubTabDiscussions);
  EXPECT_TRUE(m_client.waitUntil([&] {
    const QJsonArray lists = m_client.ask({{u"op"_s, u"lists"_s}})[u"lists"_s].toArray();
    return std::any_of(lists.begin(), lists.end(),
                       [](const QJsonValue& l) { return l[u"shown"_s].toBool() && l[u"mode"_s].toInt() == 3; });
  })) << "the discussion list is not shown";
  EXPECT_TRUE(m_client.waitUntil([&] { return m_client.activateListItem(kDemoDiscussion); }));
  EXPECT_FALSE(m_client.activateListItem(kBob.uin)) << "the buddy list is still shown";
}

// The main window's find button opens the find window; on its find-by-city page a search goes
// to the service, and the results window shows what it found.
TEST_F(ClientTest, TheFindButtonOpensTheFindWindow) {
  constexpr int kByCity = 3633;
  constexpr int kProvinceList = 3724;
  constexpr int kFind = 3623;
  const QString findWindow = u"查找联系人/群"_s;
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin}));
  m_client.click(mainWindow(), kFindButton);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.isShown(findWindow); }));

  // The button opens the group tab unless the buddy list is in front: go to the contact tab.
  m_client.selectTab(findWindow, kFindTabs, kContactTab);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.control(findWindow, kByCity)[u"visible"_s].toBool(); }))
      << "the contact tab offers no find by city";
  m_client.click(findWindow, kByCity);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.control(findWindow, kProvinceList)[u"visible"_s].toBool(); }))
      << "the city page is not shown";
  m_client.click(findWindow, kFind);
  ASSERT_TRUE(m_platform.waitForLine(u"search %1 2"_s.arg(kAlice.uin)));
  // The found people's details are asked for once the results window has the search's reply.
  EXPECT_TRUE(m_platform.waitForLine(u"request %1 17/12"_s.arg(kAlice.uin)));
  EXPECT_TRUE(m_client.waitUntil([&] {
    return m_client.shownWindowWithText(u"以下是为您查找到的用户："_s).has_value();
  })) << "the results window does not show the people found";
}

}  // namespace
}  // namespace e2e
