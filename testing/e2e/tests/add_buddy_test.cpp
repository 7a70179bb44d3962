// Adding a buddy as two users do: Alice finds Dave by his number from the main window's find
// button and asks to add him with a message; Dave takes the request from his tray, reads who
// asks and what, and accepts; from then on each lists the other among the buddies.
#include <QDate>
#include <QJsonObject>

#include "client_fixture.h"
#include "scenario_controls.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

constexpr int kAccountEdit = 3779;
constexpr int kFind = 3623;
constexpr int kResultList = 3774;
// The first row's add link in the results window: the list's place, and the link's middle in
// the row (it ends 45 pixels before the row's right end).
constexpr QPoint kResultListTop{3, 61};
constexpr int kResultListWidth = 414;
constexpr QPoint kAddLinkInRow{kResultListWidth - 72, 13};
constexpr int kAddInfo = 3649;
constexpr int kVerificationEdit = 3660;
constexpr int kAddButton = 3664;
constexpr int kRequestMessage = 3716;
constexpr int kRequesterInfo = 3712;
constexpr int kAcceptChoice = 3818;
constexpr int kRequestAnswerOk = 1;

class FindAndAddBuddyTest : public TwoClientsTest {
 protected:
  const QString findWindow = u"查找联系人/群"_s;
  const QString addWindow = u"添加好友"_s;

  // The place of the results window among the shown windows of its title; -1 while none.
  int resultsWindow() {
    for (int nth = 0; nth < 2; ++nth)
      if (m_client.control(findWindow, kResultList, nth)[u"visible"_s].toBool()) return nth;
    return -1;
  }
};

TEST_F(FindAndAddBuddyTest, AUserFoundByNumberIsAskedAndAcceptsAndBothListTheOther) {
  const QString message = u"Alice from the morning lesson 早盘课"_s;
  signInBoth(kAlice, kDave);
  ASSERT_TRUE(mainWindowLists(m_client, {kBob.uin, kCarol.uin}));
  ASSERT_TRUE(m_peer.waitUntil([&] { return m_peer.isShown(mainWindow()); }));

  // Alice finds Dave by his number.
  m_client.click(mainWindow(), kFindButton);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.isShown(findWindow); }));
  m_client.selectTab(findWindow, kFindTabs, kContactTab);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.control(findWindow, kExactFind)[u"visible"_s].toBool(); }));
  m_client.click(findWindow, kExactFind);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.control(findWindow, kAccountEdit)[u"visible"_s].toBool(); }))
      << "the find by number is not shown";
  m_client.type(findWindow, kAccountEdit, QString::number(kDave.uin));
  m_client.click(findWindow, kFind);
  ASSERT_TRUE(m_platform.waitForLine(u"find %1 %2"_s.arg(kAlice.uin).arg(kDave.uin)));
  int results = -1;
  ASSERT_TRUE(m_client.waitUntil([&] { return (results = resultsWindow()) >= 0; })) << "no results window";

  // The found row's add link opens the add dialog for Dave, who wants a message with requests.
  m_client.clickAt(findWindow, kResultListTop + kAddLinkInRow, results);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.isShown(addWindow); })) << "the add dialog does not open";
  // It opens over the modal results window, which leaves it the input.
  EXPECT_TRUE(inFrontAndReachable(m_client, addWindow));
  EXPECT_EQ(shownWindow(m_client, addWindow)[u"owner"_s].toString(), findWindow);
  EXPECT_TRUE(m_client.control(addWindow, kAddInfo)[u"text"_s].toString().startsWith(QString::fromUtf16(kDave.name)));
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.control(addWindow, kVerificationEdit)[u"visible"_s].toBool(); }))
      << "no verification message is asked for";
  m_client.type(addWindow, kVerificationEdit, message);
  // Dave's tray shows his status until the request comes.
  ASSERT_TRUE(m_platform.waitForLine(u"signed-in %1"_s.arg(kDave.uin)));
  QString davesOnline;
  ASSERT_TRUE(m_peer.waitUntil([&] { return !(davesOnline = trayPicture(m_peer)).isEmpty(); }));
  m_client.click(addWindow, kAddButton);
  ASSERT_TRUE(m_platform.waitForLine(u"add %1 %2 asked"_s.arg(kAlice.uin).arg(kDave.uin)));
  EXPECT_TRUE(m_client.waitUntil([&] { return !m_client.isShown(addWindow); }))
      << "the add dialog stays after the request went";

  // Dave's tray shows the request; a click on it takes it: it names Alice and carries her message.
  ASSERT_TRUE(m_peer.waitUntil([&] { return trayPicture(m_peer) != davesOnline; }))
      << "the request does not reach Dave";
  ASSERT_TRUE(m_peer.ask({{u"op"_s, u"tray-activate"_s}, {u"how"_s, u"click"_s}}).value(u"ok"_s).toBool());
  ASSERT_TRUE(m_peer.waitUntil([&] { return m_peer.isShown(addWindow); })) << "the request's dialog does not open";
  QString asked;
  EXPECT_TRUE(m_peer.waitUntil([&] {
    asked = m_peer.control(addWindow, kRequestMessage)[u"text"_s].toString();
    return asked.contains(message);
  })) << asked.toStdString();
  EXPECT_TRUE(asked.contains(QString::number(kAlice.uin))) << asked.toStdString();
  EXPECT_TRUE(asked.contains(QString::fromUtf16(kAlice.name))) << asked.toStdString();
  // Her card reads as her profile says: a woman born in 1990, with no stock years known.
  QString card;
  EXPECT_TRUE(m_peer.waitUntil([&] {
    card = m_peer.control(addWindow, kRequesterInfo)[u"text"_s].toString();
    return card.contains(u"年股龄"_s);
  })) << card.toStdString();
  const QString age = u"%1岁"_s.arg(QDate::currentDate().year() - 1990);
  EXPECT_TRUE(card.startsWith(QString::fromUtf16(kAlice.name) + u"\r\n女  "_s + age)) << card.toStdString();
  EXPECT_TRUE(card.endsWith(u"   0年股龄"_s)) << card.toStdString();
  EXPECT_TRUE(m_peer.control(addWindow, kAcceptChoice)[u"checked"_s].toBool());
  m_peer.click(addWindow, kRequestAnswerOk);
  ASSERT_TRUE(m_platform.waitForLine(u"answer %1 %2 accept"_s.arg(kDave.uin).arg(kAlice.uin)));

  // Both list the other among the buddies.
  EXPECT_TRUE(mainWindowLists(m_client, {kDave.uin}));
  EXPECT_TRUE(mainWindowLists(m_peer, {kAlice.uin}));
}

}  // namespace
}  // namespace e2e
