#include "lecture_fixture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace e2e {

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

// How loud the voice arrives varies with the speech coder's gain control, so any sound counts.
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

::testing::AssertionResult LectureTest::openGroup(ClientProcess& client) {
  client.selectTab(mainWindow(), kMainTabs, kTabGroups);
  if (!client.waitUntil([&] { return client.activateListItem(kDemoGroup); }))
    return ::testing::AssertionFailure() << "the group is not shown to be double-clicked";
  if (!client.waitUntil([&] { return client.isShown(groupWindow()); }))
    return ::testing::AssertionFailure() << "the group window does not open";
  return ::testing::AssertionSuccess();
}

QJsonObject LectureTest::shownRoom(ClientProcess& client, const QString& window, unsigned id) {
  for (const QJsonValue& list : client.memberLists()) {
    if (list[u"window"_s].toString() != window || !list[u"shown"_s].toBool()) continue;
    for (const QJsonValue& room : list[u"rooms"_s].toArray())
      if (room[u"id"_s].toInteger() == qint64(id)) return room.toObject();
  }
  return {};
}

QList<qint64> LectureTest::membersOf(const QJsonObject& room) {
  QList<qint64> members;
  for (const QJsonValue& uin : room[u"members"_s].toArray()) members.append(uin.toInteger());
  std::sort(members.begin(), members.end());
  return members;
}

::testing::AssertionResult LectureTest::enterRoom(ClientProcess& client, unsigned uin, unsigned id) {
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

::testing::AssertionResult LectureTest::useFileDevice(const TestHome& home, const QString& input) {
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
  if (!writeFile(home.settingsFile(), text)) return ::testing::AssertionFailure() << "the settings file is not written";
  return ::testing::AssertionSuccess();
}

void LectureTest::aliceTeachesAndBobJoins() {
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

}  // namespace e2e
