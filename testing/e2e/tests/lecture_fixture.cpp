/*
 * Drives two real clients through a group's lecture room and measures the sound and video that
 * come out. Each step acts through a ClientProcess, then polls the client's state or waits for the
 * platform's log line, so a step starts only once the one before it has taken effect. The sound
 * helpers write raw tone frames and an ALSA configuration into a client's home, and toneShare
 * later scans what was played back. The sound device is configured before aliceTeachesAndBobJoins
 * signs the clients in, and aliceTurnsHerVideoOn follows the lesson's start.
 */
#include "lecture_fixture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QtEndian>

#include "testing/event_loop.h"

using namespace Qt::StringLiterals;

namespace e2e {

// A second is 8000 frames of 4 bytes, 32000 bytes: frames 0 to 3999 sound and 4000 to 7999 are
// zero. A burst holds 220 whole cycles of 440 Hz, so it starts and ends near zero, without a
// click.
QByteArray tone(int seconds) {
  QByteArray frames;
  for (int i = 0; i < seconds * kFramesPerSecond; ++i) {
    const bool sounding = i % kFramesPerSecond < kFramesPerSecond / 2;
    const auto sample = qint16(sounding ? 8000 * std::sin(2 * std::numbers::pi * kToneHz * i / kFramesPerSecond) : 0);
    for (int channel = 0; channel < 2; ++channel) {
      // The bytes are copied raw, so the sample is put in the file's byte order first, whatever
      // the host's order is.
      const qint16 little = qToLittleEndian(sample);
      frames.append(reinterpret_cast<const char*>(&little), 2);
    }
  }
  return frames;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // Opening for writing drops the old content, and a short write counts as a failure.
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

double toneShare(const QByteArray& frames) { return toneShare(frames, {kFramesPerSecond, kFrameBytes, kToneHz}); }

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
    // A client may hold lists of several windows, and hidden ones; only the shown list of this
    // window counts.
    if (list[u"window"_s].toString() != window || !list[u"shown"_s].toBool()) continue;
    for (const QJsonValue& room : list[u"rooms"_s].toArray())
      if (room[u"id"_s].toInteger() == qint64(id)) return room.toObject();
  }
  return {};
}

QList<qint64> LectureTest::membersOf(const QJsonObject& room) {
  QList<qint64> members;
  for (const QJsonValue& uin : room[u"members"_s].toArray()) members.append(uin.toInteger());
  // Sorted, so callers can compare with a list in ascending order whatever the order in the tree.
  std::sort(members.begin(), members.end());
  return members;
}

::testing::AssertionResult LectureTest::enterRoom(ClientProcess& client, unsigned uin, unsigned id) {
  QJsonObject room;
  // The predicate keeps the room it found, because the row's place is needed for the click below.
  if (!client.waitUntil([&] { return !(room = shownRoom(client, groupWindow(), id)).isEmpty(); }))
    return ::testing::AssertionFailure() << "the room tree shows no room " << id;
  const QJsonArray row = room[u"row"_s].toArray();
  // The row reads as left, top, width, height, and the click goes to its middle: {10, 40, 200, 20}
  // gives (110, 50).
  client.doubleClick(groupWindow(), {row[0].toInt() + row[2].toInt() / 2, row[1].toInt() + row[3].toInt() / 2});
  const QString line = u"lecture enter %1 %2 %3"_s.arg(uin).arg(kDemoGroup).arg(id);
  if (!m_platform.waitForLine(line))
    return ::testing::AssertionFailure() << "the service never saw " << line.toStdString()
                                         << " after a double click on " << QJsonDocument(room).toJson().toStdString();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult LectureTest::useFileDevice(const TestHome& home, const QString& input) {
  // The null slave lets the device run without sound hardware, while the file plugin writes the
  // played frames, headerless, to played.raw.
  QByteArray config = "pcm." + QString::fromUtf16(kFileDevice).toUtf8() +
                      " {\n  type file\n  slave.pcm { type null }\n  format raw\n  file \"" +
                      home.path(u"played.raw"_s).toUtf8() + "\"\n";
  if (!input.isEmpty()) config += "  infile \"" + input.toUtf8() + "\"\n";
  config += "}\n";
  if (!writeFile(home.path(u".asoundrc"_s), config)) return ::testing::AssertionFailure() << "no .asoundrc";
  return useSoundDevice(home, QString::fromUtf16(kFileDevice));
}

::testing::AssertionResult LectureTest::useSoundDevice(const TestHome& home, const QString& device) {
  QFile settings(home.settingsFile());
  if (!settings.open(QIODevice::ReadOnly)) return ::testing::AssertionFailure() << "no settings file";
  QByteArray text = settings.readAll();
  // Closed here because writeFile opens the same path again to replace it.
  settings.close();
  // The last brace closes the outermost object. The new entry goes just before it and starts with
  // a comma, so the object must already hold an entry.
  const qsizetype end = text.lastIndexOf('}');
  if (end < 0) return ::testing::AssertionFailure() << "the settings file holds no object";
  text.insert(end, ",\"AUDIO_SOUND_DEVICE\"=str:\"" + device.toUtf8() + "\"\n");
  if (!writeFile(home.settingsFile(), text)) return ::testing::AssertionFailure() << "the settings file is not written";
  return ::testing::AssertionSuccess();
}

// A failed ASSERT only returns from this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE
// to stop the test too.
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
  // Declared outside the predicate so that a failure prints the room as last seen.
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
      << m_peer.richText(groupWindow(), kGroupMessageView).toStdString();
}

// --- Sound of other shapes ---------------------------------------------------------------------

// How loud the sound arrives varies (the voice coder's gain control), so any sound counts.
double toneShare(const QByteArray& frames, const ToneScan& scan) {
  // A tenth of a second: 800 frames at 8000 a second, 4410 at 44100. It holds 44 whole cycles of
  // 440 Hz or 100 of 1000 Hz.
  const qsizetype window = scan.framesPerSecond / 10;
  constexpr double kSilentRms = 50;
  // The Goertzel recurrence measures the power at one frequency without a full Fourier transform.
  const double coefficient = 2 * std::cos(2 * std::numbers::pi * scan.hz / scan.framesPerSecond);
  double best = 0;
  // Windows overlap by half, so a short burst is likely to fill one. Sound shorter than one window
  // gives 0.
  for (qsizetype start = 0; (start + window) * scan.frameBytes <= frames.size(); start += window / 2) {
    double s1 = 0, s2 = 0, energy = 0;
    for (qsizetype frame = start; frame < start + window; ++frame) {
      // Reads the first two bytes of the frame, the left channel.
      const double x = qFromLittleEndian<qint16>(frames.constData() + frame * scan.frameBytes);
      energy += x * x;
      const double s0 = x + coefficient * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    // Near-silent windows are skipped, which also keeps a zero energy out of the division below.
    if (energy < double(window) * kSilentRms * kSilentRms) continue;
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // Scaled so that a pure tone gives 1: at amplitude 8000 over 800 frames the energy is 2.56e10
    // and the power 1.024e13, and 2 * 1.024e13 / (800 * 2.56e10) = 1.
    best = std::max(best, 2 * power / (double(window) * energy));
  }
  return best;
}

// Waits for the killed process to end, so it is not still running when its QProcess is destroyed.
LessonVideoTest::~LessonVideoTest() {
  m_window.kill();
  m_window.waitForFinished();
}

::testing::AssertionResult LessonVideoTest::showKnownWindow() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
  m_window.setProcessEnvironment(environment);
  m_window.start(QStringLiteral(ZV_COLOUR_WINDOW), {kKnownColour.name(), u"600"_s, u"400"_s});
  if (!m_window.waitForStarted()) return ::testing::AssertionFailure() << "the colour window does not start";
  QByteArray said;
  const bool shown = testing_support::runUntil(
      [&] {
        (void)m_window.waitForReadyRead(0);
        // Output is gathered over the polls, since the word may arrive in pieces.
        said += m_window.readAllStandardOutput();
        return said.contains("shown") || m_window.state() == QProcess::NotRunning;
      },
      60000);
  // The wait also ends when the process exits, so the word itself is checked again.
  if (!shown || !said.contains("shown"))
    return ::testing::AssertionFailure() << "the colour window is not shown: "
                                         << m_window.readAllStandardError().toStdString();
  return ::testing::AssertionSuccess();
}

void LessonVideoTest::aliceTurnsHerVideoOn() {
  constexpr int kVideoButton = 9002;
  // The click waits until the button is enabled; on a timeout the window's controls are printed.
  ASSERT_TRUE(m_client.waitUntil([&] {
    return m_client.control(groupWindow(), kVideoButton).value(u"enabled"_s).toBool();
  })) << QJsonDocument(m_client.ask({{u"op"_s, u"controls"_s}, {u"window"_s, groupWindow()}})).toJson().toStdString();
  m_client.click(groupWindow(), kVideoButton);
  ASSERT_TRUE(m_platform.waitForLine(lecture(u"video", kAlice.uin)));
  ASSERT_TRUE(
      m_platform.waitForLine(u"media-video-login %1 %2 %3"_s.arg(kAlice.uin).arg(kDemoGroup).arg(kLectureRoom)));
}

}  // namespace e2e
