// A lesson in a group's lecture room, between two real clients: Alice, who owns the group,
// opens its window, enters the lecture room from the room tree of the right panel and starts
// a lesson from the tool bar; Bob opens his window, enters the same room, sees Alice and
// himself in it, joins the lesson from the teaching bar, raises a question, which Alice's
// window tells her of, and leaves the lesson and the room. Both log in to the lesson's voice
// server, and a tone the teacher's microphone captures reaches the listener's speaker. A teacher
// without a sound device is told so, and the lesson goes on.
#include <QFile>
#include <QJsonDocument>

#include "lecture_fixture.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

// The voice controls under the input box.
constexpr int kSpeakerButton = 701;
constexpr int kMicrophoneButton = 702;
constexpr int kAudioSettingsButton = 703;
constexpr int kSpeakerVolume = 704;
constexpr int kMicrophoneVolume = 652;

TEST_F(LectureTest, StudentJoinsTheTeachersLessonAsksAQuestionAndLeaves) {
  ASSERT_NO_FATAL_FAILURE(aliceTeachesAndBobJoins());

  // He raises a question, and leaves the lesson.
  ASSERT_TRUE(m_peer.waitUntil([&] { return showsControl(m_peer, groupWindow(), kAskButton); }));
  m_peer.click(groupWindow(), kAskButton);
  ASSERT_TRUE(m_platform.waitForLine(lecture(u"question", kBob.uin)));
  EXPECT_TRUE(m_client.waitUntil([&] { return viewShows(m_client, u"Bob Li（10002）举手提问"_s); }))
      << m_client.richText(groupWindow(), kGroupMessageView).toStdString();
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

// A group message belongs to the room its sender is in: written in the lecture room, it reaches
// the member who is there too.
TEST_F(LectureTest, AMessageInTheLectureRoomReachesTheMemberThere) {
  const QString text = u"Charts in the lecture room 讲课室"_s;
  signInBoth(kAlice, kBob);
  ASSERT_TRUE(mainWindowLists(m_client, {kDemoGroup}));
  ASSERT_TRUE(mainWindowLists(m_peer, {kDemoGroup}));
  ASSERT_TRUE(openGroup(m_client));
  ASSERT_TRUE(enterRoom(m_client, kAlice.uin, kLectureRoom));
  ASSERT_TRUE(openGroup(m_peer));
  ASSERT_TRUE(enterRoom(m_peer, kBob.uin, kLectureRoom));
  ASSERT_TRUE(m_client.waitUntil([&] {
    return membersOf(shownRoom(m_client, groupWindow(), kLectureRoom)) == QList<qint64>{kAlice.uin, kBob.uin};
  })) << QJsonDocument(m_client.memberLists()).toJson().toStdString();

  m_client.type(groupWindow(), kGroupInputBox, text);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.richText(groupWindow(), kGroupInputBox) == text; }));
  m_client.press(groupWindow(), kGroupInputBox, u"Return"_s, {u"Control"_s});
  ASSERT_TRUE(m_platform.waitForLine(u"group %1 %2"_s.arg(kAlice.uin).arg(kDemoGroup)));
  EXPECT_TRUE(m_peer.waitUntil([&] { return viewShows(m_peer, text); }))
      << m_peer.richText(groupWindow(), kGroupMessageView).toStdString();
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

// Alice's client finds no sound device: her group window says so once, her speaker, microphone
// and volume controls are off and say why when the pointer rests on them, and she still teaches
// Bob, whose client has one and is told nothing.
TEST_F(LectureTest, WithoutASoundDeviceTheGroupWindowSaysSo) {
  const QString told = u"找不到声音设备"_s;
  ASSERT_TRUE(useSoundDevice(m_home, u"zv_e2e_no_such_device"_s));
  ASSERT_TRUE(useFileDevice(m_peerHome, {}));
  ASSERT_NO_FATAL_FAILURE(aliceTeachesAndBobJoins());
  EXPECT_TRUE(m_client.waitUntil([&] { return viewShows(m_client, told); }))
      << m_client.richText(groupWindow(), kGroupMessageView).toStdString();
  EXPECT_EQ(m_client.richText(groupWindow(), kGroupMessageView).count(told), 1);
  EXPECT_FALSE(viewShows(m_peer, told));

  const auto enabled = [this](ClientProcess& client, int id) {
    return client.control(groupWindow(), id).value(u"enabled"_s).toBool();
  };
  for (int id : {kSpeakerButton, kMicrophoneButton, kSpeakerVolume, kMicrophoneVolume}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(m_client.waitUntil([&] { return m_client.tip(groupWindow(), id).contains(told); }))
        << m_client.tip(groupWindow(), id).toStdString();
    EXPECT_FALSE(enabled(m_client, id));
  }
  EXPECT_TRUE(enabled(m_client, kAudioSettingsButton)) << "another device can be chosen";
  // Bob's controls are on and say what they do.
  EXPECT_TRUE(m_peer.waitUntil([&] { return enabled(m_peer, kSpeakerButton); }));
  EXPECT_EQ(m_peer.tip(groupWindow(), kSpeakerButton), u"扬声器静音"_s);
  EXPECT_EQ(m_peer.tip(groupWindow(), kSpeakerVolume), QString());
}

}  // namespace
}  // namespace e2e
