// A lesson in a group's lecture room, between two real clients: Alice, who owns the group,
// opens its window, enters the lecture room from the room tree of the right panel and starts
// a lesson from the tool bar; Bob opens his window, enters the same room, sees Alice and
// himself in it, joins the lesson from the teaching bar, raises a question, which Alice's
// window tells her of, and leaves the lesson and the room. Both log in to the lesson's voice
// server.
#include <algorithm>

#include <QJsonDocument>

#include "client_fixture.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

constexpr int kTabGroups = 103;
constexpr unsigned kLectureRoom = 1;
constexpr int kGroupToolBar = 59412;
constexpr int kStartLessonButton = 120010;
constexpr int kInputBoxEdit = 6304;
constexpr int kJoinLink = 9008;
constexpr int kAskButton = 9009;
constexpr int kExitButton = 9005;
constexpr int kMessageView = 659;
constexpr unsigned kMainRoom = 0;
constexpr char16_t kGroupWindow[] = u"Morning Market(50001)";
constexpr char16_t kStartQuestion[] = u"您确定发起讲课吗";

class LectureTest : public TwoClientsTest {
 protected:
  QString groupWindow() const { return QString::fromUtf16(kGroupWindow); }

  ::testing::AssertionResult openGroup(ClientProcess& client) {
    client.selectTab(mainWindow(), kMainTabs, kTabGroups);
    if (!client.waitUntil([&] { return client.activateListItem(kDemoGroup); }))
      return ::testing::AssertionFailure() << "the group is not shown to be double-clicked";
    if (!client.waitUntil([&] { return client.isShown(groupWindow()); }))
      return ::testing::AssertionFailure() << "the group window does not open";
    return ::testing::AssertionSuccess();
  }

  // The room of the group window's shown room tree; empty when the tree shows none such.
  static QJsonObject shownRoom(ClientProcess& client, const QString& window, unsigned id) {
    for (const QJsonValue& list : client.memberLists()) {
      if (list[u"window"_s].toString() != window || !list[u"shown"_s].toBool()) continue;
      for (const QJsonValue& room : list[u"rooms"_s].toArray())
        if (room[u"id"_s].toInteger() == qint64(id)) return room.toObject();
    }
    return {};
  }

  static QList<qint64> membersOf(const QJsonObject& room) {
    QList<qint64> members;
    for (const QJsonValue& uin : room[u"members"_s].toArray()) members.append(uin.toInteger());
    std::sort(members.begin(), members.end());
    return members;
  }

  // Double-clicks the room's row in the room tree, as a user enters a room.
  ::testing::AssertionResult enterRoom(ClientProcess& client, unsigned uin, unsigned id) {
    QJsonObject room;
    if (!client.waitUntil([&] { return !(room = shownRoom(client, groupWindow(), id)).isEmpty(); }))
      return ::testing::AssertionFailure() << "the room tree shows no room " << id;
    const QJsonArray row = room[u"row"_s].toArray();
    client.doubleClick(groupWindow(), {row[0].toInt() + row[2].toInt() / 2, row[1].toInt() + row[3].toInt() / 2});
    const QString line = u"lecture enter %1 %2 %3"_s.arg(uin).arg(kDemoGroup).arg(id);
    if (!m_platform.waitForLine(line))
      return ::testing::AssertionFailure() << "the service never saw " << line.toStdString()
                                           << " after a double click on " << QJsonDocument(room).toJson().toStdString();
    return ::testing::AssertionSuccess();
  }

  // Whether the group window's message view shows `text`.
  bool viewShows(ClientProcess& client, const QString& text) {
    return client.richText(groupWindow(), kMessageView).contains(text);
  }

  // The service's line of a lecture request of `uin` in the lecture room.
  static QString lecture(const char16_t* what, unsigned uin, unsigned room = kLectureRoom) {
    return u"lecture %1 %2 %3 %4"_s.arg(QString::fromUtf16(what)).arg(uin).arg(kDemoGroup).arg(room);
  }

  // Whether the window shows the control, visible.
  static bool showsControl(ClientProcess& client, const QString& window, int id) {
    return client.control(window, id).value(u"visible"_s).toBool();
  }
};

TEST_F(LectureTest, StudentJoinsTheTeachersLessonAsksAQuestionAndLeaves) {
  signInBoth(kAlice, kBob);
  ASSERT_TRUE(mainWindowLists(m_client, {kDemoGroup}));
  ASSERT_TRUE(mainWindowLists(m_peer, {kDemoGroup}));

  // Alice enters the lecture room and starts a lesson there.
  ASSERT_TRUE(openGroup(m_client));
  ASSERT_TRUE(enterRoom(m_client, kAlice.uin, kLectureRoom));
  m_client.clickButton(groupWindow(), kGroupToolBar, kStartLessonButton);
  const QString question = QString::fromUtf16(kStartQuestion);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.isShown(question); }));
  m_client.type(question, kInputBoxEdit, u"Reading the morning charts"_s);
  m_client.click(question, 1);
  ASSERT_TRUE(m_platform.waitForLine(lecture(u"start", kAlice.uin)));
  // The voice link logs in to the group's voice room, the lecture room its sub-room.
  ASSERT_TRUE(m_platform.waitForLine(u"media-login %1 %2 %3"_s.arg(kAlice.uin).arg(kDemoGroup).arg(kLectureRoom)));

  // Bob enters the same room and sees Alice there, then joins her lesson.
  ASSERT_TRUE(openGroup(m_peer));
  ASSERT_TRUE(enterRoom(m_peer, kBob.uin, kLectureRoom));
  QJsonObject room;
  EXPECT_TRUE(m_peer.waitUntil([&] {
    room = shownRoom(m_peer, groupWindow(), kLectureRoom);
    return membersOf(room) == QList<qint64>{kAlice.uin, kBob.uin};
  })) << QJsonDocument(room).toJson().toStdString();
  ASSERT_TRUE(m_peer.waitUntil([&] { return showsControl(m_peer, groupWindow(), kJoinLink); }));
  m_peer.click(groupWindow(), kJoinLink);
  ASSERT_TRUE(m_platform.waitForLine(lecture(u"join", kBob.uin)));
  ASSERT_TRUE(m_platform.waitForLine(u"media-login %1 %2 %3"_s.arg(kBob.uin).arg(kDemoGroup).arg(kLectureRoom)));
  EXPECT_TRUE(m_peer.waitUntil([&] { return viewShows(m_peer, u"加入听课成功"_s); }))
      << m_peer.richText(groupWindow(), kMessageView).toStdString();

  // He raises a question, and leaves the lesson.
  ASSERT_TRUE(m_peer.waitUntil([&] { return showsControl(m_peer, groupWindow(), kAskButton); }));
  m_peer.click(groupWindow(), kAskButton);
  ASSERT_TRUE(m_platform.waitForLine(lecture(u"question", kBob.uin)));
  EXPECT_TRUE(m_client.waitUntil([&] { return viewShows(m_client, u"Bob Li（10002）举手提问"_s); }))
      << m_client.richText(groupWindow(), kMessageView).toStdString();
  ASSERT_TRUE(m_peer.waitUntil([&] { return showsControl(m_peer, groupWindow(), kExitButton); }));
  m_peer.click(groupWindow(), kExitButton);
  ASSERT_TRUE(m_platform.waitForLine(lecture(u"quit", kBob.uin)));
  // Then the room, back to the main room, which Alice's tree shows too.
  ASSERT_TRUE(enterRoom(m_peer, kBob.uin, kMainRoom));
  EXPECT_TRUE(m_client.waitUntil([&] {
    return membersOf(shownRoom(m_client, groupWindow(), kLectureRoom)) == QList<qint64>{kAlice.uin} &&
           membersOf(shownRoom(m_client, groupWindow(), kMainRoom)) == QList<qint64>{kBob.uin, kCarol.uin};
  })) << QJsonDocument(m_client.memberLists()).toJson().toStdString();
  EXPECT_TRUE(m_platform.lines(u"media-refused"_s).isEmpty()) << m_platform.lines().join(u'\n').toStdString();
}

}  // namespace
}  // namespace e2e
