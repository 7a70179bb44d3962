// The lecture room scenarios' fixture: two signed-in clients in the demo group's window, the
// room tree read and clicked as a user does, the service's lecture lines, and the sound files
// the ALSA "file" devices read and write.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

#include "client_fixture.h"
#include "scenario_controls.h"

namespace e2e {

inline constexpr unsigned kLectureRoom = 1;
inline constexpr int kGroupToolBar = 59412;
inline constexpr int kStartLessonButton = 120010;
inline constexpr int kInputBoxEdit = 6304;
inline constexpr int kJoinLink = 9008;
inline constexpr int kAskButton = 9009;
inline constexpr int kExitButton = 9005;
inline constexpr int kRecordButton = 737;
inline constexpr unsigned kMainRoom = 0;
inline constexpr char16_t kGroupWindow[] = u"Morning Market(50001)";
inline constexpr char16_t kStartQuestion[] = u"您确定发起讲课吗";

// Voice sound: 16-bit little-endian stereo frames at 8000 a second.
inline constexpr int kFramesPerSecond = 8000;
inline constexpr int kFrameBytes = 4;
inline constexpr double kToneHz = 440;
inline constexpr char16_t kFileDevice[] = u"zv_e2e_file";

// A tone of kToneHz on both channels, `seconds` long, in half-second bursts as a voice comes: a
// steady tone is what the voice coder's noise suppression learns as noise and takes away within
// two seconds.
QByteArray tone(int seconds);
bool writeFile(const QString& path, const QByteArray& bytes);
// The largest share of the tone's frequency in the energy of a tenth of a second of the left
// channel that is not silent: near 1 for the tone, near 0 for silence or other sound.
double toneShare(const QByteArray& frames);

class LectureTest : public TwoClientsTest {
 protected:
  QString groupWindow() const { return QString::fromUtf16(kGroupWindow); }

  ::testing::AssertionResult openGroup(ClientProcess& client);

  // The room of the group window's shown room tree; empty when the tree shows none such.
  static QJsonObject shownRoom(ClientProcess& client, const QString& window, unsigned id);

  static QList<qint64> membersOf(const QJsonObject& room);

  // Double-clicks the room's row in the room tree, as a user enters a room.
  ::testing::AssertionResult enterRoom(ClientProcess& client, unsigned uin, unsigned id);

  // Whether the group window's message view shows `text`.
  bool viewShows(ClientProcess& client, const QString& text) {
    return client.richText(groupWindow(), kGroupMessageView).contains(text);
  }

  // The service's line of a lecture request of `uin` in the lecture room.
  static QString lecture(const char16_t* what, unsigned uin, unsigned room = kLectureRoom) {
    return QString::fromUtf16(u"lecture %1 %2 %3 %4").arg(QString::fromUtf16(what)).arg(uin).arg(kDemoGroup).arg(room);
  }

  // Gives the client of `home` an ALSA "file" device of its own as its sound device: what it
  // plays goes to "played.raw" in the home, what it captures comes from `input` (none:
  // silence). ALSA reads the device from the home's ".asoundrc".
  static ::testing::AssertionResult useFileDevice(const TestHome& home, const QString& input);
  // Gives the client of `home` the ALSA device of that name as its sound device (one that is
  // not defined: no sound device at all).
  static ::testing::AssertionResult useSoundDevice(const TestHome& home, const QString& device);

  // Whether the window shows the control, visible.
  static bool showsControl(ClientProcess& client, const QString& window, int id) {
    return client.control(window, id).value(QStringLiteral("visible")).toBool();
  }
  // Alice enters the lecture room and starts a lesson there; Bob enters the same room, sees
  // Alice there and joins her lesson. Both log in to the voice server.
  void aliceTeachesAndBobJoins();
};

// --- Sound of other shapes ---------------------------------------------------------------------

// 16-bit little-endian frames of `frameBytes` at `framesPerSecond`, scanned for a tone of `hz`.
struct ToneScan {
  int framesPerSecond;
  int frameBytes;
  double hz;
};
// toneShare for sound of another shape.
double toneShare(const QByteArray& frames, const ToneScan& scan);

// --- The teacher's video ----------------------------------------------------------------------

// The known window's colour: each channel a multiple of 8, so the 5-bit channels of the video
// pictures keep it.
inline const QColor kKnownColour(200, 48, 160);

// A lesson whose teacher's virtual camera grabs a window of a known colour in the middle of the
// screen (an X server's).
class LessonVideoTest : public LectureTest {
 protected:
  ~LessonVideoTest() override;
  // Shows the known window, larger than the grabbed region, over the screen's middle.
  ::testing::AssertionResult showKnownWindow();
  // Alice, teaching, turns her video on from the teaching bar and logs in to the video server.
  void aliceTurnsHerVideoOn();

  QProcess m_window;
};

}  // namespace e2e
