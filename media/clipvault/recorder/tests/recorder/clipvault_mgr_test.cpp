/*
 * Runs the recorder against fake audio and video services and checks its return codes, its log
 * lines, the modes the services are told and the AVI files it leaves. The fixture supplies the
 * services through a callback and collects the log, so a test can remove a service or swap a fake
 * while the recorder lives. A recording lasts from StartAsFile to StopAsFile or to the release of
 * the recorder, and the tests read the file back after that. Several tests push sound and pictures
 * from threads that play the two services.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include "graph/clipvault_log.h"
#include "port/module.h"
#include "recorder/clipvault_mgr.h"
#include "testing/event_loop.h"
#include "testing/media/avi_contents.h"
#include "testing/stubs/fake_record_mode_services.h"

using namespace Qt::StringLiterals;

namespace clipvault {
namespace {

using testing_stubs::FakeRecordingAudioDevices;
using testing_stubs::FakeRecordingFauxcam;

// The recorder with Audio's and Fauxcam's services as fakes, either of which can go missing,
// and its log lines.
class ClipvaultMgr : public testing::Test {
 protected:
  ClipvaultMgr() {
    // Installed in the constructor body, when m_lock and m_lines exist; the recorder itself was
    // already made by its member initializer.
    ObserveLog([this](const QString& line) {
      const std::lock_guard guard(m_lock);
      m_lines << line;
    });
  }
  // The order matters: releasing the recorder may still log, so the observer goes after it, and
  // before the members that the observer writes to are destroyed.
  ~ClipvaultMgr() override {
    recorder = nullptr;
    ObserveLog({});
  }

  ComPtr<CClipvaultMgr> Make(RecordFilters filters = DefaultRecordFilters()) {
    // The callback reads the fixture's members at each call, so flipping hasAudio or replacing a
    // fake also affects a recorder that was made earlier.
    return CClipvaultMgr::Make(
        [this](REFIID riid, void** service) -> HRESULT {
          if (riid == uuidof<IAudioDeviceMgr>() && hasAudio) return audio->QueryInterface(riid, service);
          if (riid == uuidof<IFauxcamMgr>() && hasVideo) return video->QueryInterface(riid, service);
          return E_NOINTERFACE;
        },
        std::move(filters));
  }

  // The log lines written since the last call.
  QStringList TakeLines() {
    // Lines may be written by another thread, so they are taken and emptied under one lock.
    const std::lock_guard guard(m_lock);
    return std::exchange(m_lines, {});
  }
  BStr Path(const char* name) const { return BStr(dir.filePath(QString::fromUtf8(name))); }

  // Declared first and so destroyed last: the folder outlives the recorder that writes into it.
  QTemporaryDir dir;
  ComPtr<FakeRecordingAudioDevices> audio = FakeRecordingAudioDevices::Make();
  ComPtr<FakeRecordingFauxcam> video = FakeRecordingFauxcam::Make();
  std::atomic<bool> hasAudio{true}, hasVideo{true};
  ComPtr<CClipvaultMgr> recorder = Make();
  std::mutex m_lock;
  QStringList m_lines;
};

// Goes through UTF-8 because some expected lines hold Chinese text.
QString Line(const char* text) { return QString::fromUtf8(text); }

TEST_F(ClipvaultMgr, AStartAndAStopPassTheTypeOnAndLogWhatHappened) {
  // Type 7 shows that a number other than 1 and 2 is passed on unchanged and logged as a student.
  const struct {
    LONG type;
    const char* role;
  } cases[] = {{1, "Teacher"}, {2, "Student"}, {7, "Student"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Fresh fakes start with no modes, so each round sees its own start and stop alone, while the
    // recorder stays the same.
    audio = FakeRecordingAudioDevices::Make();
    video = FakeRecordingFauxcam::Make();
    const BStr path = Path("lesson.avi");
    ASSERT_EQ(recorder->StartAsFile(path.get(), c.type), 0);
    EXPECT_TRUE(recorder->IsRecording());
    EXPECT_EQ(TakeLines(), (QStringList{u"CClipvaultMgr begin Storage:"_s + path.ToQString() + u",Type="_s +
                                            QString::number(c.type) + u","_s + Line(c.role) + u"\n"_s,
                                        Line("CClipvaultMgr StartAsFile OK!\n")}));
    // A second start is refused with one line and leaves the running recording alone; the modes
    // checked below prove that the services did not hear of it.
    EXPECT_EQ(recorder->StartAsFile(path.get(), c.type), 1);
    EXPECT_EQ(TakeLines(), QStringList{Line("CClipvaultMgr Storage is Running!")});

    EXPECT_EQ(recorder->StopAsFile(), 0);
    EXPECT_FALSE(recorder->IsRecording());
    EXPECT_FALSE(recorder->Graph().Opened());
    EXPECT_EQ(TakeLines(), (QStringList{Line("CClipvaultMgr Stop Storage.\n"), Line("CClipvaultMgr StopAsFile OK!")}));
    // Each service is told the type at the start and 0 at the stop.
    EXPECT_EQ(audio->modes(), (std::vector<LONG>{c.type, 0}));
    EXPECT_EQ(video->modes(), (std::vector<LONG>{c.type, 0}));
    EXPECT_EQ(recorder->StopAsFile(), 1);
    EXPECT_EQ(TakeLines(), QStringList{Line("CClipvaultMgr Storage no Run!")});
  }
}

TEST_F(ClipvaultMgr, AStartWithoutAServiceIsUndoneWholeAndTheNextStartRuns) {
  for (std::atomic<bool>* missing : {&hasAudio, &hasVideo}) {
    *missing = false;
    EXPECT_EQ(recorder->StartAsFile(Path("lesson.avi").get(), 1), 1);
    EXPECT_FALSE(recorder->IsRecording());
    EXPECT_FALSE(recorder->Graph().Opened());
    EXPECT_TRUE(TakeLines().contains(Line("CClipvaultMgr StartAsFile Faile!\n")));
    // In the round where video alone is missing, audio is there and still hears nothing: no
    // service is told before both are found.
    EXPECT_TRUE(audio->modes().empty());
    EXPECT_TRUE(video->modes().empty());
    *missing = true;
  }
  EXPECT_EQ(recorder->StartAsFile(Path("lesson.avi").get(), 1), 0);
  EXPECT_EQ(recorder->StopAsFile(), 0);
}

TEST_F(ClipvaultMgr, AStopWithoutAServiceStillEndsTheRecording) {
  ASSERT_EQ(recorder->StartAsFile(Path("lesson.avi").get(), 2), 0);
  hasAudio = false;
  // The result is 1 and the closing OK line is absent, yet the graph closes and video, which can
  // still be reached, is told 0.
  EXPECT_EQ(recorder->StopAsFile(), 1);
  EXPECT_FALSE(recorder->IsRecording());
  EXPECT_FALSE(recorder->Graph().Opened());
  EXPECT_EQ(video->modes(), (std::vector<LONG>{2, 0}));
  EXPECT_EQ(TakeLines().last(), Line("CClipvaultMgr Stop Storage.\n"));
  hasAudio = true;
  EXPECT_EQ(recorder->StartAsFile(Path("again.avi").get(), 2), 0);
  EXPECT_EQ(recorder->StopAsFile(), 0);
}

TEST_F(ClipvaultMgr, AFailingGraphRefusesTheStartWithItsErrorAndTellsNoService) {
  const struct {
    const char* name;
    RecordFilters filters;
    const char* file;
    const char* error;
  } cases[] = {
      {"unwritable path", DefaultRecordFilters(), "no such folder/lesson.avi",
       "CClipvaultMgr 错误ID = (6)-- ERR_SET_SetFileName !\n"},
      {"no video encoder",
       [] {
         RecordFilters filters = DefaultRecordFilters();
         filters.videoEncoder = [] { return static_cast<const AVCodec*>(nullptr); };
         return filters;
       }(),
       "lesson.avi", "CClipvaultMgr 错误ID = (20)-- ERR_FindFilter_VideoEncode !\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    (void)TakeLines();
    const ComPtr<CClipvaultMgr> failing = Make(c.filters);
    EXPECT_EQ(failing->StartAsFile(Path(c.file).get(), 1), 1);
    const QStringList lines = TakeLines();
    // The begin line comes first, then the graph's own error, then the general failure.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], Line(c.error));
    EXPECT_EQ(lines[2], Line("CClipvaultMgr StartAsFile Faile!\n"));
    EXPECT_FALSE(failing->IsRecording());
    EXPECT_FALSE(failing->Graph().Opened());
    EXPECT_EQ(failing->StopAsFile(), 1);
  }
  EXPECT_TRUE(audio->modes().empty());
  EXPECT_TRUE(video->modes().empty());
}

TEST_F(ClipvaultMgr, TheAudioModeGoesToAudioAloneAndPushesWhileIdleDoNothing) {
  EXPECT_EQ(recorder->SetAudioRecordMode(2), 0);
  EXPECT_EQ(audio->modes(), std::vector<LONG>{2});
  EXPECT_TRUE(video->modes().empty());
  hasAudio = false;
  EXPECT_EQ(recorder->SetAudioRecordMode(1), 1);

  // A whole 504x376 picture at two bytes a pixel is 379008 bytes, so the size is no reason for the
  // push to be ignored.
  const std::vector<BYTE> bytes(379008, 0xFF);
  EXPECT_EQ(recorder->PushAudioData(bytes.data(), 32000), 0);
  EXPECT_EQ(recorder->PushVideoFrame(504, 376, 16, 0, bytes.data(), LONG(bytes.size())), 0);
  EXPECT_EQ(recorder->RegisterFilters(), 0);
}

TEST_F(ClipvaultMgr, CheckComponentsWantsEveryPiece) {
  // Here: x264 and Grabfilter are there; the MP3 encoder and Fauxcam may be.
  const bool complete =
      avcodec_find_encoder(AV_CODEC_ID_MP3) && QFileInfo::exists(port::ProgramFolder() + u"/libFauxcam.so"_s);
  // The answer depends on the machine, so the expectation is worked out from what is installed.
  EXPECT_EQ(recorder->CheckComponents(), complete ? 0 : 1);
  const std::function<void(RecordFilters&)> missing[] = {
      [](RecordFilters& f) { f.videoEncoder = [] { return static_cast<const AVCodec*>(nullptr); }; },
      [](RecordFilters& f) { f.mp3Encoder = [] { return static_cast<const AVCodec*>(nullptr); }; },
      [](RecordFilters& f) { f.createSource = [](REFCLSID, IPushSource**) { return REGDB_E_CLASSNOTREG; }; },
      [](RecordFilters& f) { f.videoInputDevices = [] { return QStringList{u"Zorvik Virtual Camera"_s}; }; },
  };
  for (const auto& change : missing) {
    RecordFilters filters = DefaultRecordFilters();
    // The camera and the MP3 encoder may be absent here, so both are faked to get a complete set
    // on any machine.
    filters.videoInputDevices = [] { return QStringList{u"ZorVik Virtual Camera"_s}; };
    filters.mp3Encoder = [] { return avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE); };  // any encoder will do
    // This shows that the set is complete, so the 1 below comes from the single change. The last
    // change differs in one letter's case, so the camera name is compared case-sensitively.
    EXPECT_EQ(Make(filters)->CheckComponents(), 0);
    change(filters);
    EXPECT_EQ(Make(filters)->CheckComponents(), 1);
  }
}

// Audio and Fauxcam push from their own threads without pause (sound in blocks longer than the
// gathering buffer) while recordings stop and start again: a stop never frees what a push uses.
TEST_F(ClipvaultMgr, PushesFromOtherThreadsAcrossStopsAndStartsAreSafe) {
  std::atomic<bool> done{false};
  // Both threads start before the first recording, so pushes also meet an idle recorder and one
  // that is just starting.
  std::thread sound([&] {
    const std::vector<BYTE> block(70000, 0x11);
    while (!done) recorder->PushAudioData(block.data(), LONG(block.size()));
  });
  std::thread pictures([&] {
    const std::vector<BYTE> frame(379008, 0x22);
    while (!done) recorder->PushVideoFrame(504, 376, 16, 0, frame.data(), LONG(frame.size()));
  });
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(recorder->StartAsFile(Path("lesson.avi").get(), 1), 0);
    // Waiting for delivered sound makes sure that each stop hits a recording in full flow.
    EXPECT_TRUE(testing_support::runUntil([&] { return recorder->Graph().SoundBytesDelivered() > 0; }, 30000));
    EXPECT_EQ(recorder->StopAsFile(), 0);
  }
  // Has to be set before the joins, as both loops run until they see it.
  done = true;
  sound.join();
  pictures.join();
  EXPECT_GT(testing_media::ReadAvi(Path("lesson.avi").ToQString().toStdString()).audioSamples, 0);
}

TEST_F(ClipvaultMgr, ReleasingARecordingRecorderEndsItsThreadAndClosesTheFile) {
  const BStr path = Path("lesson.avi");
  ASSERT_EQ(recorder->StartAsFile(path.get(), 1), 0);
  const std::vector<BYTE> frame(379008, 0x10);
  recorder->PushVideoFrame(504, 376, 16, 0, frame.data(), LONG(frame.size()));
  EXPECT_TRUE(testing_support::runUntil([&] { return recorder->Graph().PicturesDelivered() >= 2; }, 30000));
  // Drops the recorder without StopAsFile, so the release alone must end the recording and finish
  // the file that is read next.
  recorder = nullptr;

  const auto avi = testing_media::ReadAvi(path.ToQString().toStdString());
  ASSERT_TRUE(avi.opened);
  // The picture drawn once keeps being handed over every 200 ms.
  EXPECT_GE(avi.videoFrames, 2);
}

// Three seconds of tone pushed by Audio's thread in 100 ms blocks, and 394x248 frames of red
// pushed by Fauxcam's, until the file has fifteen pictures.
TEST_F(ClipvaultMgr, AThreeSecondRecordingReadsBackWithItsStreamsAndLength) {
  const BStr path = Path("lesson.avi");
  ASSERT_EQ(recorder->StartAsFile(path.get(), 1), 0);
  std::thread sound([&] {
    // At 8000 Hz, 800 samples of two 16-bit channels take 3200 bytes and last 100 ms, so 30 blocks
    // make 96000 bytes. Nine blocks fill a buffer, and blocks 10, 19 and 28 send one out: 86400
    // bytes, or 2.7 seconds.
    std::vector<BYTE> block(3200);
    for (int n = 0; n < 30; ++n) {
      for (std::size_t i = 0; i < 800; ++i) {
        // Counting samples across blocks keeps the tone's phase unbroken where one block meets the
        // next.
        const auto sample = std::int16_t(8000 * std::sin(2 * M_PI * 440 * double(n * 800 + int(i)) / 8000));
        // Writes the sample low byte first, once for each channel: 8000 (0x1F40) becomes 40 1F 40
        // 1F.
        for (std::size_t byte = 0; byte < 4; ++byte) block[i * 4 + byte] = BYTE(sample >> (8 * (byte % 2)));
      }
      recorder->PushAudioData(block.data(), LONG(block.size()));
    }
  });
  std::atomic<bool> stop{false};
  // Pictures handed over before the first push are black; how many there were, once pushed.
  std::atomic<int> deliveredBeforeRed{-1};
  std::thread pictures([&] {
    std::vector<BYTE> frame(195424);
    // The low byte stays 0, so each pixel is 0x7C00, the five red bits of a 5-5-5 pixel.
    for (std::size_t i = 0; i < frame.size(); i += 2) frame[i + 1] = 0x7C;  // red
    while (!stop) {
      recorder->PushVideoFrame(394, 248, 16, 0, frame.data(), LONG(frame.size()));
      // Stored once, after the first push has returned; -1 means that no push has happened yet.
      if (deliveredBeforeRed < 0) deliveredBeforeRed = recorder->Graph().PicturesDelivered();
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
  });
  sound.join();
  // Fifteen pictures, and two after the first push (one may have been on its way during it).
  EXPECT_TRUE(testing_support::runUntil(
      [&] {
        const int delivered = recorder->Graph().PicturesDelivered();
        // With 3 delivered at the first push, 15 decides; with 14, it waits for 16, so that a red
        // picture is in the file.
        return delivered >= 15 && deliveredBeforeRed >= 0 && delivered >= deliveredBeforeRed + 2;
      },
      60000));
  // The pushes go on while the recording stops.
  EXPECT_EQ(recorder->StopAsFile(), 0);
  // Set after the stop has returned, so that pushes overlap the whole of it.
  stop = true;
  pictures.join();

  const auto avi = testing_media::ReadAvi(path.ToQString().toStdString());
  ASSERT_TRUE(avi.opened);
  // The file keeps the canvas size of 504x376 although the frames pushed are 394x248.
  EXPECT_EQ(std::tuple(avi.width, avi.height), std::tuple(504, 376));
  // One picture every 200 ms gives five a second, so fifteen pictures cover the three seconds of
  // sound.
  EXPECT_DOUBLE_EQ(avi.framesPerSecond, 5.0);
  EXPECT_GE(avi.videoFrames, 15);
  EXPECT_EQ(std::tuple(avi.sampleRate, avi.channels), std::tuple(8000, 2));
  EXPECT_TRUE(avi.audioCodec == AV_CODEC_ID_MP3 || avi.audioCodec == AV_CODEC_ID_PCM_S16LE);
  // Three buffers of 28800 bytes were handed over; the last 9600 bytes waited at the stop.
  EXPECT_NEAR(avi.AudioSeconds(), 2.7, 0.2);
  EXPECT_NEAR(avi.duration, avi.VideoSeconds(), 0.4);
  // The frame sits centred on black.
  EXPECT_GT(avi.lastCentre[2], 200);
  EXPECT_LT(avi.topLeft[0], 40);
}

}  // namespace
}  // namespace clipvault
