// Windows that go while one of their own loops runs (a box, a dialog), and windows closed,
// minimised and restored by the desktop, in the running client: a discussion dissolved while its
// chat's Escape question is open, the group window closed by the user's leaving while the
// recording's save dialog (the program's own) is open, a chat closed with the window manager's
// close and opened again, and a minimised chat restored from the desktop that lays out the files
// offered while it was minimised.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPoint>

#include "client_fixture.h"
#include "lecture_fixture.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

constexpr int kChatInput = 538;
constexpr int kFilePage = 628;
constexpr int kFileRowHeight = 109;
constexpr char16_t kDiscussionWindow[] = u"Tea break";
constexpr char16_t kEscapeQuestion[] = u"确定要关闭当前聊天窗口吗？";

// The shown boxes ("提示"), each with whether another modal window holds back its input.
QList<bool> shownBoxes(ClientProcess& client) {
  QList<bool> blocked;
  for (const QJsonValue& w : client.ask({{u"op"_s, u"windows"_s}}).value(u"windows"_s).toArray())
    if (w[u"title"_s].toString() == QString::fromUtf16(kBoxTitle) && w[u"visible"_s].toBool())
      blocked.append(w[u"blocked"_s].toBool());
  return blocked;
}

// Whether a modal window holds back the group window's input. The save dialog opened for the
// group window is listed under the window's title too, owned by it.
bool groupWindowHeldBack(ClientProcess& client) {
  for (const QJsonValue& w : client.ask({{u"op"_s, u"windows"_s}}).value(u"windows"_s).toArray())
    if (w[u"title"_s].toString() == QString::fromUtf16(kGroupWindow) && w[u"owner"_s].toString().isEmpty() &&
        w[u"visible"_s].toBool())
      return w[u"blocked"_s].toBool();
  return false;
}

// Answers every shown box with OK, the one in front first; false when one does not close.
::testing::AssertionResult answerEveryBox(ClientProcess& client) {
  for (QList<bool> boxes = shownBoxes(client); !boxes.isEmpty(); boxes = shownBoxes(client)) {
    const qsizetype front = boxes.indexOf(false);
    if (front < 0) return ::testing::AssertionFailure() << "every box is held back";
    (void)client.ask({{u"op"_s, u"click"_s},
                      {u"window"_s, QString::fromUtf16(kBoxTitle)},
                      {u"id"_s, kBoxOk},
                      {u"nth"_s, int(front)}});
    if (!client.waitUntil([&] { return shownBoxes(client).size() < boxes.size(); }))
      return ::testing::AssertionFailure() << "a box does not close";
  }
  return ::testing::AssertionSuccess();
}

// The window manager's close ends the chat's session as the window's own close button does, so
// the chat opens again.
TEST_F(ClientTest, AChatClosedWithTheWindowManagersCloseOpensAgain) {
  const QString window = QString::fromUtf16(kBob.name);
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin}));
  ASSERT_TRUE(openChat(m_client, kBob.uin, window));
  ASSERT_TRUE(m_client.closeAsWindowManager(window));
  ASSERT_TRUE(m_client.waitUntil([&] { return !m_client.isShown(window); }));
  EXPECT_TRUE(openChat(m_client, kBob.uin, window));
}

// The discussion ends at the service while its chat's Escape question is open: the client signs
// in again after the connection broke, the discussion is gone from its list, its chat closes
// under the question, and answering the question afterwards does nothing more.
TEST_F(ClientTest, ADiscussionDissolvedWhileItsChatsEscapeQuestionIsOpen) {
  const QString window = QString::fromUtf16(kDiscussionWindow);
  const QString signedIn = u"signed-in %1"_s.arg(kAlice.uin);
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kDemoDiscussion}));
  m_client.selectTab(mainWindow(), kMainTabs, kTabContacts);
  m_client.selectTab(mainWindow(), kMainSubTabs, kSubTabDiscussions);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.activateListItem(kDemoDiscussion); }));
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.isShown(window); }));
  m_client.type(window, kChatInput, u"a draft"_s);
  m_client.press(window, kChatInput, u"Escape"_s);
  ASSERT_TRUE(m_client.waitUntil(
      [&] { return m_client.shownWindowWithText(QString::fromUtf16(kEscapeQuestion)).has_value(); }));

  const qsizetype signIns = m_platform.lines(signedIn).size();
  m_platform.send(u"dissolve %1"_s.arg(kDemoDiscussion));
  ASSERT_TRUE(m_platform.waitForLine(u"dissolved %1"_s.arg(kDemoDiscussion)));
  m_platform.send(u"drop"_s);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_platform.lines(signedIn).size() > signIns; }, 90000))
      << "the client does not sign in again";
  ASSERT_TRUE(m_client.waitUntil([&] { return !m_client.isShown(window); })) << "the dissolved discussion's chat";
  EXPECT_TRUE(answerEveryBox(m_client));
  EXPECT_TRUE(m_client.running());
  EXPECT_TRUE(mainWindowLists({kBob.uin}));
  EXPECT_FALSE(m_client.isShown(window));
}

// Alice leaves the group (as from another of her clients) while the save dialog of her lesson's
// recording is open: the group window closes and takes the dialog with it; nothing is recorded
// and the client goes on.
TEST_F(LectureTest, TheGroupWindowClosedWhileTheRecordingsSaveDialogIsOpen) {
  ASSERT_NO_FATAL_FAILURE(aliceTeachesAndBobJoins());
  ASSERT_TRUE(
      m_client.waitUntil([&] { return m_client.control(groupWindow(), kRecordButton)[u"enabled"_s].toBool(); }));
  // No answer is set: the program's own save dialog opens and holds the window's input back.
  m_client.click(groupWindow(), kRecordButton);
  ASSERT_TRUE(m_client.waitUntil([&] { return groupWindowHeldBack(m_client); }));

  m_platform.send(u"leave %1 %2"_s.arg(kAlice.uin).arg(kDemoGroup));
  ASSERT_TRUE(m_platform.waitForLine(u"left %1 %2"_s.arg(kAlice.uin).arg(kDemoGroup)));
  ASSERT_TRUE(m_client.waitUntil([&] { return !m_client.isShown(groupWindow()); }));
  EXPECT_TRUE(m_client.running());
  EXPECT_FALSE(shownWindow(m_client, mainWindow())[u"blocked"_s].toBool()) << "a modal window stayed";
}

// Bob offers more files than Alice's file page shows at once while her chat window is minimised;
// restored from the desktop (its task bar), the page lays them out with its scroll bar.
TEST_F(TwoClientsTest, AMinimisedChatRestoredFromTheDesktopLaysOutTheFilesOfferedMeanwhile) {
  constexpr int kFiles = 7;
  const QString aliceWindow = QString::fromUtf16(kBob.name);
  const QString bobWindow = QString::fromUtf16(kAlice.name);
  signInBoth(kAlice, kBob);
  ASSERT_TRUE(mainWindowLists(m_client, {kBob.uin}));
  ASSERT_TRUE(mainWindowLists(m_peer, {kAlice.uin}));
  ASSERT_TRUE(openChat(m_client, kBob.uin, aliceWindow));
  ASSERT_TRUE(openChat(m_peer, kAlice.uin, bobWindow));
  ASSERT_TRUE(m_client.setStateAsDesktop(aliceWindow, u"minimized"_s));
  ASSERT_TRUE(m_client.waitUntil([&] { return shownWindow(m_client, aliceWindow)[u"minimized"_s].toBool(); }));

  ASSERT_TRUE(QDir().mkpath(m_peerHome.path(u"outbox"_s)));
  QStringList files;
  for (int i = 0; i < kFiles; ++i) {
    files << m_peerHome.path(u"outbox/file-%1.txt"_s.arg(i));
    QFile file(files.last());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("offered\n") > 0);
  }
  ASSERT_TRUE(m_peer.dropFiles(bobWindow, files));
  // The last offer's row is on Alice's page.
  const int lastRow = 32769 + kFiles - 1;
  ASSERT_TRUE(m_client.waitUntil([&] { return !m_client.control(aliceWindow, lastRow).isEmpty(); }));

  ASSERT_TRUE(m_client.setStateAsDesktop(aliceWindow, u"normal"_s));
  const QJsonArray page = m_client.control(aliceWindow, kFilePage)[u"rect"_s].toArray();
  ASSERT_EQ(page.size(), 4);
  ASSERT_LT(page[3].toInt(), kFiles * kFileRowHeight) << "the page shows every file at once";
  const QPoint rightEdge(page[2].toInt() - 3, page[3].toInt() / 2);
  EXPECT_TRUE(m_client.waitUntil([&] {
    return m_client.widgetAt(aliceWindow, kFilePage, rightEdge)[u"class"_s].toString().contains(u"ScrollBar"_s);
  })) << "the page's scroll bar is not laid out";
}

}  // namespace
}  // namespace e2e
