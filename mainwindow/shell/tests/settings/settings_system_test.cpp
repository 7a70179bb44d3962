// What the settings component does outside the registry: automatic start at log-in, sounds,
// and trimming the process's memory.
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include "port/sound_recorder.h"
#include "settings/autostart.h"
#include "settings/working_set.h"
#include "settings_fixture.h"
#include "testing/event_loop.h"

using namespace Qt::StringLiterals;

namespace homedeck_test {
namespace {

// Checks the effects that leave the registry: a desktop entry on disk, a message box, streams on a
// sound device, and memory figures of the process. Nothing touches the real desktop or speakers,
// because the fixture redirects the entry to its temporary folder and the sound tests install a
// recording device as the default. Playback runs on its own, so those tests wait with runUntil
// until the recorder shows the expected state. The entry text and the page count are also tested
// directly, without a component.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST_F(SettingsTest, AutomaticStartWithoutTheLauncherTellsTheUserAndFails) {
  // The fixture names a launcher path but creates no file there, so switching on has nothing to
  // start. The failure leaves neither an entry nor a TRUE answer from GetAutoStart.
  EXPECT_EQ(m_settings->SetAutoStart(TRUE), E_FAIL);
  ASSERT_EQ(m_manager->boxes.size(), 1u);
  EXPECT_EQ(m_manager->boxes[0].caption, u"提示"_s);
  EXPECT_EQ(m_manager->boxes[0].text, u"没找到执行程序，自动运行失败!"_s);
  EXPECT_EQ(m_manager->boxes[0].kind, 1u);
  EXPECT_EQ(m_manager->boxes[0].parent, nullptr);
  EXPECT_FALSE(QFileInfo::exists(autostartEntry()));
  BOOL on = -1;
  EXPECT_EQ(m_settings->GetAutoStart(&on), S_OK);
  EXPECT_EQ(on, FALSE);
}

TEST_F(SettingsTest, AutomaticStartWritesAndRemovesTheDesktopEntry) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(launcher()).path()));
  // An empty file is enough here: it has to exist, and the test does not run it.
  QFile program(launcher());
  ASSERT_TRUE(program.open(QIODevice::WriteOnly));
  program.close();

  ASSERT_EQ(m_settings->SetAutoStart(TRUE), S_OK);
  EXPECT_TRUE(m_manager->boxes.empty());
  BOOL on = FALSE;
  EXPECT_EQ(m_settings->GetAutoStart(&on), S_OK);
  EXPECT_EQ(on, TRUE);
  EXPECT_TRUE(readAll(autostartEntry()).contains("\nExec=\"" + launcher().toUtf8() + "\"\n"));
  BOOL stored = FALSE;
  // The choice is kept in two places, the desktop entry and the registry value, and the test
  // follows both through switching on and off.
  EXPECT_EQ(storedKey()->GetBool(b(u"bAutoStart"_s).get(), &stored), S_OK);
  EXPECT_EQ(stored, TRUE);

  ASSERT_EQ(m_settings->SetAutoStart(FALSE), S_OK);
  EXPECT_EQ(m_settings->GetAutoStart(&on), S_OK);
  EXPECT_EQ(on, FALSE);
  EXPECT_FALSE(QFileInfo::exists(autostartEntry()));
  EXPECT_EQ(storedKey()->GetBool(b(u"bAutoStart"_s).get(), &stored), S_OK);
  EXPECT_EQ(stored, FALSE);
  EXPECT_EQ(m_settings->SetAutoStart(FALSE), S_OK);  // nothing left to remove
}

TEST(AutoStartEntry, ExecRunsExactlyTheLauncherPath) {
  struct Case {
    QString path;
    QByteArray exec;
  };
  // A quote, dollar sign or backquote gets two backslashes in front, and a backslash becomes four,
  // since the text is unescaped twice: once as a string value, once as a quoted argument. A
  // percent sign is doubled because a single one starts a field code.
  const Case cases[] = {
      {u"/opt/zv/zv"_s, R"(Exec="/opt/zv/zv")"},
      {u"/home/a b/zv"_s, R"(Exec="/home/a b/zv")"},
      {uR"(/x/"q"/$HOME/`id`/zv)"_s, R"(Exec="/x/\\"q\\"/\\$HOME/\\`id\\`/zv")"},
      {uR"(/x\y/100%/zv)"_s, R"(Exec="/x\\\\y/100%%/zv")"},
      {u"/opt/程序/zv"_s, "Exec=\"/opt/程序/zv\""},
  };
  for (const Case& c : cases) {
    const QByteArray text = homedeck::autostart::EntryText(c.path);
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nType=Application\n")) << text.toStdString();
    // The line breaks on both sides make this match a whole line, so extra text after the closing
    // quote would fail.
    EXPECT_TRUE(text.contains('\n' + c.exec + '\n')) << text.toStdString();
  }
  // A line break would start a line of the launcher's choosing.
  EXPECT_TRUE(homedeck::autostart::EntryText(u"/x\nExec=/bin/evil"_s).isEmpty());
  EXPECT_FALSE(homedeck::autostart::WriteEntry(QDir::tempPath() + u"/never/zv.desktop"_s, u"/x\r/zv"_s));
}

// A mono 8 kHz WAVE file of `frames` samples.
QByteArray wave(int frames) {
  // The length 44 is passed because the header contains zero bytes, at which a plain string would
  // end.
  QByteArray bytes("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0data\0\0\0\0", 44);
  // Both sizes depend on the sample count. For 400 frames the data is 800 bytes, written at offset
  // 40, and offset 4 gets 36 + 800 = 836.
  qToLittleEndian<quint32>(quint32(36 + frames * 2), bytes.data() + 4);
  qToLittleEndian<quint32>(quint32(frames * 2), bytes.data() + 40);
  for (int i = 0; i < frames; ++i) {
    char sample[2];
    // The samples climb from 0 to 4900 and start over, well within 16 bits.
    qToLittleEndian<qint16>(qint16((i % 50) * 100), sample);
    bytes.append(sample, 2);
  }
  return bytes;
}

class SettingsSoundTest : public SettingsTest {
 protected:
  void SetUp() override {
    // The component is made before the recorder becomes the default device, so these tests count
    // on the device being looked up when a sound is played.
    SettingsTest::SetUp();
    m_previous = port::SetDefaultSoundDevice(m_device);
  }
  void TearDown() override {
    // The base class stops the sound and releases the component while the recorder is still the
    // default. Only then does the earlier device return.
    SettingsTest::TearDown();
    port::SetDefaultSoundDevice(m_previous);
  }
  QString writeWave(const QString& name) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(wave(kFrames));
    return path;
  }
  bool playedOnceToTheEnd(std::size_t index) {
    return testing_support::runUntil([&] {
      const auto streams = m_device->Streams();
      // The size is tested first because the stream may not have been opened yet. Streams are
      // numbered from 0 in the order of opening.
      return streams.size() > index && streams[index].closed && streams[index].drained;
    });
  }

  // 400 samples at 8 kHz last 50 milliseconds, which keeps the waits short.
  static constexpr int kFrames = 400;
  std::shared_ptr<port::RecordingSoundDevice> m_device = std::make_shared<port::RecordingSoundDevice>();
  std::shared_ptr<port::SoundDevice> m_previous;
};

TEST_F(SettingsSoundTest, Mp3NamesAndTheMediaFlagPlayOnceThroughTheMediaDevice) {
  // Both files hold the same WAVE data. The first takes the media path by its name, in capitals,
  // with the flag off; the second by the flag alone.
  const QString files[] = {writeWave(u"song.MP3"_s), writeWave(u"alert.wav"_s)};
  const BOOL mediaFlags[] = {FALSE, TRUE};
  for (std::size_t i = 0; i < 2; ++i) {
    // Loop and stop are set, yet the media device plays the file once.
    ASSERT_EQ(m_settings->PlaySoundFile(b(files[i]).get(), TRUE, TRUE, mediaFlags[i]), S_OK);
    ASSERT_TRUE(playedOnceToTheEnd(i)) << files[i].toStdString();
    // Exactly one pass of 400 samples shows that the loop flag had no effect.
    EXPECT_EQ(m_device->Streams()[i].samplesWritten, std::size_t(kFrames));
  }
}

TEST_F(SettingsSoundTest, WaveFilesLoopUntilStoppedAndEmptyNamesOnlyStop) {
  const QString file = writeWave(u"ring.wav"_s);
  // Stored paths may use backslashes.
  QString backslashed = file;
  backslashed.replace(u'/', u'\\');
  ASSERT_EQ(m_settings->PlaySoundFile(b(backslashed).get(), TRUE, FALSE, FALSE), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] {
    const auto streams = m_device->Streams();
    // At least 1200 samples means three passes over a file of 400, which a single playing could
    // not give.
    return !streams.empty() && streams[0].samplesWritten >= std::size_t(3 * kFrames);
  }));
  // Stop with a wave name only stops.
  EXPECT_EQ(m_settings->PlaySoundFile(b(file).get(), FALSE, TRUE, FALSE), S_OK);
  auto streams = m_device->Streams();
  ASSERT_EQ(streams.size(), 1u);
  // No waiting here: the stream must be closed by the time the stopping call returns. The count of
  // 1 shows that the call opened no new one.
  EXPECT_TRUE(streams[0].closed);

  ASSERT_EQ(m_settings->PlaySoundFile(b(file).get(), TRUE, FALSE, FALSE), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return m_device->StreamCount() == 2; }));
  // E_FAIL says that nothing was played, but the looping sound is stopped all the same. The count
  // stays at 2, so neither call opened a stream.
  EXPECT_EQ(m_settings->PlaySoundFile(b(u""_s).get(), FALSE, FALSE, FALSE), E_FAIL);
  EXPECT_EQ(m_settings->PlaySoundFile(nullptr, FALSE, FALSE, TRUE), E_FAIL);
  streams = m_device->Streams();
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_TRUE(streams[1].closed);
}

TEST(WorkingSet, ResidentPagesComeFromTheSecondField) {
  const struct {
    QByteArray text;
    std::optional<quint64> pages;
  } cases[] = {
      {"5840 1310 1024 22 0 405 0\n", 1310},
      {"5840 0 0 0 0 0 0", 0},
      {"5840\n", std::nullopt},
      {"", std::nullopt},
      {"5840 -3 0", std::nullopt},
      {"abc 12 0", std::nullopt},
      {"5840 12x 0", std::nullopt},
  };
  // A page count of 0 is a valid answer and differs from nullopt, which stands for text whose
  // fields are absent, negative or not wholly numeric.
  for (const auto& c : cases) EXPECT_EQ(MiscUtil::ResidentPages(c.text), c.pages) << c.text.toStdString();

  QFile statm(u"/proc/self/statm"_s);
  ASSERT_TRUE(statm.open(QIODevice::ReadOnly));
  // value_or(0) makes an unreadable line fail as well, since a running process has resident pages.
  EXPECT_GT(MiscUtil::ResidentPages(statm.readLine(256)).value_or(0), 0u);
  MiscUtil::TrimWorkingSet();
}

}  // namespace
}  // namespace homedeck_test
