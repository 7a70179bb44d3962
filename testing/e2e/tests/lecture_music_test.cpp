// Music in a lesson: Alice, who teaches, chooses an MP3 file of a 1000 Hz tone with the
// teaching bar's music button; her client sends it to the room through the voice server, and
// Bob's MP3 player plays the tone on his sound device, an ALSA "file" device.
#include <QFile>

#include "lecture_fixture.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

using LectureMusicTest = LectureTest;

constexpr int kMusicButton = 9011;
// The fixture's format: 44100 Hz, 16-bit stereo, a 1000 Hz tone.
constexpr ToneScan kMusicTone = {44100, 4, 1000};

TEST_F(LectureMusicTest, TheTeachersMp3PlaysOnTheListenersSpeaker) {
  ASSERT_TRUE(useFileDevice(m_peerHome, {}));
  ASSERT_NO_FATAL_FAILURE(aliceTeachesAndBobJoins());

  ASSERT_TRUE(m_client.waitUntil([&] { return showsControl(m_client, groupWindow(), kMusicButton); }));
  ASSERT_TRUE(m_client.answerNextFileDialog(QString::fromUtf8(ZV_E2E_MUSIC)));
  m_client.click(groupWindow(), kMusicButton);

  QFile played(m_peerHome.path(u"played.raw"_s));
  double share = 0;
  EXPECT_TRUE(m_peer.waitUntil([&] {
    if (!played.isOpen() && !played.open(QIODevice::ReadOnly)) return false;
    played.seek(0);
    return (share = toneShare(played.readAll(), kMusicTone)) > 0.5;
  })) << "the tone's share of what Bob's MP3 player played: "
      << share << " of " << played.size() << " bytes";
  EXPECT_TRUE(m_platform.lines(u"media-refused"_s).isEmpty()) << m_platform.lines().join(u'\n').toStdString();
}

}  // namespace
}  // namespace e2e
