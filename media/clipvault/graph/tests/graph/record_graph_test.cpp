/*
 * Exercises CRecordGraph from Build to Close, with real sources and files in a temporary folder.
 * The recording tests push a known picture and tone through the graph, close it, then read the AVI
 * back and compare codecs, sizes, rates and counts. The failure tests swap single entries of
 * RecordFilters, or give an impossible path, and check the error id, the result and the logged
 * line. The fixture collects log lines under a lock, so a line may arrive on a thread other than
 * the test's.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <mutex>

#include <QStringList>
#include <QTemporaryDir>

#include "graph/clipvault_log.h"
#include "graph/graph_errors.h"
#include "graph/record_graph.h"
#include "testing/event_loop.h"
#include "testing/media/avi_contents.h"

namespace clipvault {
namespace {

using testing_media::ReadAvi;

constexpr int kWidth = 504, kHeight = 376;

// A picture as the recorder hands it: bottom-up BGR rows, the lower half blue, the upper red.
std::vector<BYTE> HalvesPicture() {
  // The vector starts zeroed and green is never written, so it stays 0. A row is 504 * 3 = 1512
  // bytes, a multiple of four, so bottom-up bitmap rows need no padding here.
  std::vector<BYTE> picture(std::size_t(kWidth) * kHeight * 3);
  for (int row = 0; row < kHeight; ++row) {
    const bool upper = row >= kHeight / 2;  // bottom-up: later rows lie higher
    for (int x = 0; x < kWidth; ++x) {
      BYTE* pixel = &picture[(std::size_t(row) * kWidth + std::size_t(x)) * 3];
      pixel[0] = upper ? 0 : 255;  // blue
      pixel[2] = upper ? 255 : 0;  // red
    }
  }
  return picture;
}

// A second of a 440 Hz tone, 8000 Hz stereo 16-bit.
std::vector<BYTE> ToneSecond() {
  // 8000 samples * 2 channels * 2 bytes = 32000 bytes.
  std::vector<BYTE> pcm(32000);
  for (std::size_t i = 0; i < 8000; ++i) {
    // The peak of 8000 fits 16 bits easily. A second holds exactly 440 whole cycles, so tones
    // pushed one after another join without a jump.
    const auto sample = std::int16_t(8000 * std::sin(2 * M_PI * 440 * double(i) / 8000));
    for (std::size_t channel = 0; channel < 2; ++channel) {
      // Low byte first, the order of 16-bit PCM in an AVI; both channels carry the same sample.
      pcm[i * 4 + channel * 2] = BYTE(sample & 0xFF);
      pcm[i * 4 + channel * 2 + 1] = BYTE((sample >> 8) & 0xFF);
    }
  }
  return pcm;
}

// A PCM source with no output to connect.
class PcmSourceWithoutOutput final : public ComObject<PcmSourceWithoutOutput, AtomicCount, IPushSource, IPCMToAvi> {
 public:
  // Failing here is what makes this source useless to the graph: the last failure case expects
  // Build to stop with id 21 and this very E_FAIL.
  HRESULT GetMediaType(LONG, SourceMediaType*) override { return E_FAIL; }
  HRESULT Run(ISampleSink*) override { return E_UNEXPECTED; }
  HRESULT Stop() override { return S_OK; }
  HRESULT GetFormat(LONG*, LONG*, LONG*) override { return S_OK; }
  HRESULT SetFormat(LONG, LONG, LONG) override { return S_OK; }
  HRESULT PushData(const BYTE*, LONG) override { return S_OK; }

 private:
  // The destructor is private, so the reference-counting base needs friendship to destroy the
  // object.
  friend class ComObject<PcmSourceWithoutOutput, AtomicCount, IPushSource, IPCMToAvi>;
  ~PcmSourceWithoutOutput() override = default;
};

class RecordGraph : public testing::Test {
 protected:
  RecordGraph() {
    // The observer captures the fixture itself, so the destructor must replace it with an empty
    // one before the members go.
    ObserveLog([this](const QString& line) {
      const std::lock_guard guard(m_lock);
      m_lines << line;
    });
  }
  ~RecordGraph() override { ObserveLog({}); }

  QStringList Lines() {
    const std::lock_guard guard(m_lock);
    return m_lines;
  }
  void ClearLines() {
    const std::lock_guard guard(m_lock);
    m_lines.clear();
  }
  std::string File(const char* name) const { return dir.filePath(QString::fromUtf8(name)).toStdString(); }

  // Pushes the pictures and the seconds of tone and waits until the graph has taken them all.
  static void Feed(CRecordGraph& graph, int pictures, int seconds) {
    // The counters are compared for equality with this call's own amounts, so the graph must not
    // have delivered anything before. Waiting matters because the callers close the graph next and
    // then count what reached the file.
    const std::vector<BYTE> picture = HalvesPicture(), tone = ToneSecond();
    for (int i = 0; i < pictures; ++i) graph.BmpPush()->PushFrame(picture.data(), LONG(picture.size()));
    for (int i = 0; i < seconds; ++i) graph.PcmPush()->PushData(tone.data(), LONG(tone.size()));
    EXPECT_TRUE(testing_support::runUntil(
        [&] { return graph.PicturesDelivered() == pictures && graph.SoundBytesDelivered() == 32000LL * seconds; },
        30000));
  }

  QTemporaryDir dir;
  std::mutex m_lock;
  QStringList m_lines;
};

TEST_F(RecordGraph, TheFileHoldsThePicturesAtFiveASecondAndTheSoundAt8000HzStereo) {
  // The path already holds plain text, so reading back a valid AVI also shows that the older
  // content was replaced.
  const std::string path = File("lesson.avi");
  { std::ofstream(path) << "an older file"; }
  CRecordGraph graph;
  ASSERT_TRUE(graph.Build());
  // Whether an MP3 encoder exists depends on the libav build, so the expected audio codec below
  // follows what the graph found.
  const bool compressed = graph.HasAudioEncoder();
  ASSERT_TRUE(graph.SetOutputFile(path));
  EXPECT_TRUE(graph.IsRunning());
  // Ten pictures at five a second last as long as two seconds of tone, so both streams should end
  // together.
  Feed(graph, 10, 2);
  graph.Close();
  EXPECT_FALSE(graph.IsRunning());
  EXPECT_FALSE(graph.Opened());

  const auto avi = ReadAvi(path);
  ASSERT_TRUE(avi.opened);
  EXPECT_EQ(avi.format, "avi");
  EXPECT_EQ(avi.videoCodec, AV_CODEC_ID_H264);
  EXPECT_EQ(std::tuple(avi.width, avi.height), std::tuple(kWidth, kHeight));
  EXPECT_DOUBLE_EQ(avi.framesPerSecond, 5.0);
  EXPECT_EQ(avi.videoFrames, 10);
  EXPECT_EQ(avi.audioCodec, compressed ? AV_CODEC_ID_MP3 : AV_CODEC_ID_PCM_S16LE);
  EXPECT_EQ(std::tuple(avi.sampleRate, avi.channels), std::tuple(8000, 2));
  // MP3 works in whole frames, 576 samples or 72 ms at 8000 Hz, and adds padding, so the length is
  // only near 2 s. The file's duration gets 0.4 s, two picture periods.
  EXPECT_NEAR(avi.AudioSeconds(), 2.0, 0.2);
  EXPECT_NEAR(avi.duration, 2.0, 0.4);
  // Bottom-up rows: the picture's upper half is red (high V), its lower half blue (high U).
  EXPECT_GT(avi.topLeft[2], 200);
  EXPECT_GT(avi.bottomLeft[1], 200);
  EXPECT_TRUE(Lines().isEmpty()) << Lines().join(u'\n').toStdString();
}

TEST_F(RecordGraph, WithoutAnMp3EncoderTheSoundIsWrittenAsPcm) {
  RecordFilters filters = DefaultRecordFilters();
  // A null codec stands for a libav build without MP3; Build must still succeed.
  filters.mp3Encoder = [] { return static_cast<const AVCodec*>(nullptr); };
  CRecordGraph graph(filters);
  ASSERT_TRUE(graph.Build());
  EXPECT_FALSE(graph.HasAudioEncoder());
  const std::string path = File("pcm.avi");
  ASSERT_TRUE(graph.SetOutputFile(path));
  Feed(graph, 5, 1);
  graph.Close();

  const auto avi = ReadAvi(path);
  EXPECT_EQ(avi.audioCodec, AV_CODEC_ID_PCM_S16LE);
  // PCM has no codec padding, so the count is exact: 32000 bytes at 4 bytes a stereo sample give
  // 8000.
  EXPECT_EQ(avi.audioSamples, 8000);
  EXPECT_EQ(avi.videoFrames, 5);
}

TEST_F(RecordGraph, TheCompressorIsFoundByNameInAnyCaseAndTheCameraByItsExactName) {
  RecordFilters filters = DefaultRecordFilters();
  // Any encoder stands for the MP3 one here.
  const AVCodec* const kMp3 = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
  filters.mp3Encoder = [kMp3] { return kMp3; };
  EXPECT_EQ(FindAudioCompressor(filters, QStringLiteral("LAME Audio Encoder")), kMp3);
  EXPECT_EQ(FindAudioCompressor(filters, QStringLiteral("lame AUDIO encoder")), kMp3);
  // The whole name has to match: a longer name that merely begins with the right one finds
  // nothing.
  EXPECT_EQ(FindAudioCompressor(filters, QStringLiteral("LAME Audio Encoder 2")), nullptr);

  // The first two names differ only in the case of one letter, which is enough for the camera not
  // to be found.
  const struct {
    QStringList devices;
    bool found;
  } cameras[] = {
      {{QStringLiteral("ZorVik Virtual Camera")}, true},
      {{QStringLiteral("Zorvik Virtual Camera")}, false},
      {{}, false},
  };
  for (const auto& c : cameras) {
    // The lambda refers to the loop's current entry, which is fine because the filters are asked
    // within the same pass.
    filters.videoInputDevices = [&] { return c.devices; };
    EXPECT_EQ(HasVirtualCamera(filters), c.found) << c.devices.join(u',').toStdString();
  }
}

TEST_F(RecordGraph, AFailedStepRecordsItsIdLogsItAndCloseLetsGoOfWhatWasMade) {
  // Holds a reference of the test's own to each source handed to the graph, so that the counts can
  // be read after Close.
  std::vector<ComPtr<IPushSource>> made;
  const RecordFilters real = DefaultRecordFilters();
  auto keeping = [&](REFCLSID clsid, IPushSource** source) {
    const HRESULT hr = real.createSource(clsid, source);
    if (SUCCEEDED(hr)) made.emplace_back(*source);
    return hr;
  };
  // Builds a factory that refuses one class and passes the others to `keeping`, so sources made
  // before the failure are still tracked. The class id is copied into the returned lambda;
  // `keeping` is only referred to and must outlive it.
  auto refusing = [&](const CLSID& refused) {
    return [&, refused](REFCLSID clsid, IPushSource** source) {
      return clsid == refused ? REGDB_E_CLASSNOTREG : keeping(clsid, source);
    };
  };
  const struct {
    const char* name;
    std::function<void(RecordFilters&)> change;
    int id;
    HRESULT result;
    const char* line;
  } cases[] = {
      {"no PCM source", [&](RecordFilters& f) { f.createSource = refusing(CLSID_CPCMSource); }, 7, REGDB_E_CLASSNOTREG,
       "CClipvaultMgr 错误ID = (7)-- ERR_CREATE_PCMSOURCE !\n"},
      {"no BMP source", [&](RecordFilters& f) { f.createSource = refusing(CLSID_CBMPSource); }, 8, REGDB_E_CLASSNOTREG,
       "CClipvaultMgr 错误ID = (8)-- ERR_CREATE_BMPSOURCE !\n"},
      {"no video encoder",
       [&](RecordFilters& f) {
         f.createSource = keeping;
         f.videoEncoder = [] { return static_cast<const AVCodec*>(nullptr); };
       },
       20, -1, "CClipvaultMgr 错误ID = (20)-- ERR_FindFilter_VideoEncode !\n"},
      // Finding a pin fails quietly.
      {"a PCM source without an output",
       [&](RecordFilters& f) {
         // Only the PCM source is replaced. Detach gives the new object's reference to the caller,
         // as a real factory would, and `made` takes another.
         f.createSource = [&](REFCLSID clsid, IPushSource** source) {
           if (clsid != CLSID_CPCMSource) return keeping(clsid, source);
           *source = PcmSourceWithoutOutput::Make().Detach();
           made.emplace_back(*source);
           return S_OK;
         };
       },
       21, E_FAIL, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Lines and sources of the previous case would spoil this one's comparisons, and each case
    // changes a fresh copy of the real filters.
    ClearLines();
    made.clear();
    RecordFilters filters = real;
    c.change(filters);
    CRecordGraph graph(filters);
    EXPECT_FALSE(graph.Build());
    EXPECT_EQ(graph.ErrorId(), c.id);
    EXPECT_EQ(graph.LastResult(), c.result);
    // A null line means that nothing at all may be logged; otherwise exactly one line is expected.
    EXPECT_EQ(Lines(), c.line ? QStringList{QString::fromUtf8(c.line)} : QStringList{});
    // A graph that failed to build must refuse a file, and the check after the loop shows that
    // none was created.
    EXPECT_FALSE(graph.SetOutputFile(File("never.avi")));
    graph.Close();
    EXPECT_FALSE(graph.Opened());
    EXPECT_EQ(graph.PcmPush(), nullptr);
    // Release returns the count that remains, so AddRef and Release together read it. One means
    // only `made` still holds the source; as the graph object is still alive here, Close must have
    // let go, not its destructor.
    for (const ComPtr<IPushSource>& source : made) {
      source->AddRef();
      EXPECT_EQ(source->Release(), 1u);
    }
  }
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(File("never.avi"))));
}

TEST_F(RecordGraph, AFileThatCannotBeWrittenFailsWithItsIdAndNothingRuns) {
  CRecordGraph graph;
  ASSERT_TRUE(graph.Build());
  // The parent folder does not exist, so the output cannot be created although the graph itself
  // was built.
  EXPECT_FALSE(graph.SetOutputFile(File("no such folder/lesson.avi")));
  EXPECT_EQ(graph.ErrorId(), kErrSetFileName);
  EXPECT_FALSE(graph.IsRunning());
  EXPECT_EQ(Lines(), QStringList{QString::fromUtf8("CClipvaultMgr 错误ID = (6)-- ERR_SET_SetFileName !\n")});
  graph.Close();
}

}  // namespace
}  // namespace clipvault
