// A lesson in a group's lecture room, between two real clients: Alice, who owns the group,
// opens its window, enters the lecture room from the room tree of the right panel and starts
// a lesson from the tool bar; Bob opens his window, enters the same room, sees Alice and
// himself in it, joins the lesson from the teaching bar, raises a question, which Alice's
// window tells her of, and leaves the lesson and the room. Both log in to the lesson's voice
// server, and a tone the teacher's microphone captures reaches the listener's speaker.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <QFile>
#include <QJsonDocument>
#include <QtEndian>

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

// Voice sound: 16-bit little-endian stereo frames at 8000 a second.
constexpr int kFramesPerSecond = 8000;
constexpr int kFrameBytes = 4;
constexpr double kToneHz = 440;
constexpr char16_t kFileDevice[] = u"zv_e2e_file";

QByteArray tone(int seconds) {
  QByteArray frames;
  for (int i = 0; i < seconds * kFramesPerSecond; ++i) {
    const auto sample = qint16(8000 * std::sin(2 * std::numbers::pi * kToneHz * i / kFramesPerSecond));
    for (int channel = 0; channel < 2; ++channel) {
      const qint16 little = qToLittleEndian(sample);
      frames.append(reinterpret_cast<const char*>(&little), 2);
    }
  }
  return frames;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The largest share of the tone's frequency in the energy of a tenth of a second of the left
// channel that is not silent: near 1 for the tone, near 0 for silence or other sound. How
// loud the voice arrives varies with the speech coder's gain control, so any sound counts.
double toneShare(const QByteArray& frames) {
  constexpr qsizetype kWindow = kFramesPerSecond / 10;
  constexpr double kSilentRms = 50;
  const double coefficient = 2 * std::cos(2 * std::numbers::pi * kToneHz / kFramesPerSecond);
  double best = 0;
  for (qsizetype start = 0; (start + kWindow) * kFrameBytes <= frames.size(); start += kWindow / 2) {
    double s1 = 0, s2 = 0, energy = 0;
    for (qsizetype frame = start; frame < start + kWindow; ++frame) {
      const double x = qFromLittleEndian<qint16>(frames.constData() + frame * kFrameBytes);
      energy += x * x;
      const double s0 = x + coefficient * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    if (energy < double(kWindow) * kSilentRms * kSilentRms) continue;
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    best = std::max(best, 2 * power / (double(kWindow) * energy));
  }
  return best;
}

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

  // Gives the client of `home` an ALSA "file" device of its own as its sound device: what it
  // plays goes to "played.raw" in the home, what it captures comes from `input` (none:
  // silence). ALSA reads the device from the home's ".asoundrc".
  static ::testing::AssertionResult useFileDevice(const TestHome& home, const QString& input) {
    QByteArray config = "pcm." + QString::fromUtf16(kFileDevice).toUtf8() +
                        " {\n  type file\n  slave.pcm { type null }\n  format raw\n  file \"" +
                        home.path(u"played.raw"_s).toUtf8() + "\"\n";
    if (!input.isEmpty()) config += "  infile \"" + input.toUtf8() + "\"\n";
    config += "}\n";
    if (!writeFile(home.path(u".asoundrc"_s), config)) return ::testing::AssertionFailure() << "no .asoundrc";
    QFile settings(home.settingsFile());
    if (!settings.open(QIODevice::ReadOnly)) return ::testing::AssertionFailure() << "no settings file";
    QByteArray text = settings.readAll();
    settings.close();
    const qsizetype end = text.lastIndexOf('}');
    if (end < 0) return ::testing::AssertionFailure() << "the settings file holds no object";
    text.insert(end, ",\"AUDIO_SOUND_DEVICE\"=str:\"" + QString::fromUtf16(kFileDevice).toUtf8() + "\"\n");
    if (!writeFile(home.settingsFile(), text))
      return ::testing::AssertionFailure() << "the settings file is not written";
    return ::testing::AssertionSuccess();
  }

  // Whether the window shows the control, visible.
  static bool showsControl(ClientProcess& client, const QString& window, int id) {
    return client.control(window, id).value(u"visible"_s).toBool();
  }
  // Alice enters the lecture room and starts a lesson there; Bob enters the same room, sees
  // Alice there and joins her lesson. Both log in to the voice server.
  void aliceTeachesAndBobJoins() {
    signInBoth(kAlice, kBob);
    ASSERT_TRUE(mainWindowLists(m_client, {kDemoGroup}));
    ASSERT_TRUE(mainWindowLists(m_peer, {kDemoGroup}));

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
  }
};

TEST_F(LectureTest, StudentJoinsTheTeachersLessonAsksAQuestionAndLeaves) {
  ASSERT_NO_FATAL_FAILURE(aliceTeachesAndBobJoins());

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

// The teacher's microphone captures a tone from her sound device; the listener's speaker
// plays it, through the voice server, into his.
TEST_F(LectureTest, TheTeachersToneReachesTheListenersSpeaker) {
  const QString input = m_home.path(u"tone.raw"_s);
  ASSERT_TRUE(writeFile(input, tone(60)));
  ASSERT_TRUE(useFileDevice(m_home, input));
  ASSERT_TRUE(useFileDevice(m_peerHome, {}));
  ASSERT_NO_FATAL_FAILURE(aliceTeachesAndBobJoins());
  QFile played(m_peerHome.path(u"played.raw"_s));
  double share = 0;
  EXPECT_TRUE(m_peer.waitUntil([&] {
    if (!played.isOpen() && !played.open(QIODevice::ReadOnly)) return false;
    played.seek(0);
    return (share = toneShare(played.readAll())) > 0.5;
  })) << "the tone's share of what Bob's speaker played: "
      << share << " of " << played.size() << " bytes";
}

}  // namespace
}  // namespace e2e
