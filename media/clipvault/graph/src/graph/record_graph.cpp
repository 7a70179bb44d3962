/*
 * Builds the recording chain, runs it and takes it down. Build creates the sources, writer and
 * encoders and adds both streams; SetOutputFile opens the file and goes on to Run, which writes
 * the header and starts the sources. From then on the sources push samples through a SourceSink
 * into DeliverPicture or DeliverSound, and both encode straight into the shared AviWriter. Fail
 * records the error in m_lastResult, which SetOutputFile and Run check before going on.
 */
#include "graph/record_graph.h"

#include <filesystem>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "graph/audio_encoder.h"
#include "graph/avi_writer.h"
#include "graph/clipvault_log.h"
#include "graph/graph_errors.h"
#include "graph/video_encoder.h"
#include "shared/libav_log.h"

namespace clipvault {

namespace {

constexpr char16_t kAudioCompressor[] = u"LAME Audio Encoder";
constexpr LONGLONG kUnitsPerSecond = 10000000;  // 100-ns units

}  // namespace

// Hands what a source's worker delivers to the graph, on that worker's thread.
class CRecordGraph::SourceSink final : public ISampleSink {
 public:
  // The member pointer lets one class serve both sources, one instance for pictures and one for
  // sound.
  SourceSink(CRecordGraph& graph, void (CRecordGraph::*deliver)(const SourceSample&))
      : m_graph(graph), m_deliver(deliver) {}
  HRESULT Deliver(const SourceSample& sample) override {
    (m_graph.*m_deliver)(sample);
    // The source is told S_OK even when the graph drops the sample.
    return S_OK;
  }
  // Nothing to do here: the encoders are flushed in Close, once both sources have stopped.
  void EndOfStream(HRESULT) override {}

 private:
  CRecordGraph& m_graph;
  void (CRecordGraph::*m_deliver)(const SourceSample&);
};

CRecordGraph::CRecordGraph(RecordFilters filters) : m_filters(std::move(filters)) {}

CRecordGraph::~CRecordGraph() { Close(); }

// Returns false in every case, so that a failing step can record its error and leave in one
// statement.
bool CRecordGraph::Fail(int id, HRESULT result) {
  m_errorId = id;
  m_lastResult = result;
  if (GraphErrorIsLogged(id)) Log(u"CClipvaultMgr 错误ID = (%d)-- %s !\n", id, GraphErrorText(id));
  return false;
}

// There is no COM to initialise; the flag marks a graph this object opened and must close.
bool CRecordGraph::Open() {
  m_opened = true;
  m_lastResult = S_OK;
  // The counters are reset here and not in Close, so they can still be read after a recording has
  // ended.
  m_picturesDelivered = 0;
  m_soundBytesDelivered = 0;
  return true;
}

bool CRecordGraph::Build() {
  if (!Open()) return false;
  return BuildSteps();
}

bool CRecordGraph::BuildSteps() {
  HRESULT hr = m_filters.createSource ? m_filters.createSource(CLSID_CPCMSource, m_pcmSource.Put()) : E_FAIL;
  // A source that reports success but hands over no object counts as E_FAIL; otherwise a success
  // code would be stored as the result of a failed step.
  if (FAILED(hr) || !m_pcmSource) return Fail(kErrCreatePcmSource, FAILED(hr) ? hr : E_FAIL);
  hr = m_filters.createSource(CLSID_CBMPSource, m_bmpSource.Put());
  if (FAILED(hr) || !m_bmpSource) return Fail(kErrCreateBmpSource, FAILED(hr) ? hr : E_FAIL);
  LibavLog::RouteToModuleLog();
  // The multiplexer and the file writer are one: the file comes with SetOutputFile.
  m_writer = std::make_unique<AviWriter>();
  if (!m_writer->Create()) return Fail(kErrCreateAviMux, E_FAIL);
  if (FAILED(hr = m_pcmSource->QueryInterface(m_pcmPush.Put()))) return Fail(kErrInterfacePcmToAvi, hr);
  if (FAILED(hr = m_bmpSource->QueryInterface(m_bmpPush.Put()))) return Fail(kErrInterfaceBmpToAvi, hr);

  if (const AVCodec* compressor = FindAudioCompressor(m_filters, QString::fromUtf16(kAudioCompressor))) {
    m_audioEncoder = std::make_unique<AudioEncoder>(compressor);
    if (!m_audioEncoder->Bind()) return Fail(kErrFindAudioEncode, E_FAIL);
    m_audioCompressed = true;
    m_lastResult = S_OK;
  } else {
    m_lastResult = S_FALSE;  // no failure: the sound goes in uncompressed
  }
  const AVCodec* videoCodec = m_filters.videoEncoder ? m_filters.videoEncoder() : nullptr;
  if (!videoCodec) return Fail(kErrFindVideoEncode, -1);
  m_videoEncoder = std::make_unique<VideoEncoder>(videoCodec);
  m_lastResult = S_OK;

  if (m_pcmSource->GetMediaType(0, &m_soundType) != S_OK || m_soundType.video)
    return Fail(kErrOutPinAudioSource, E_FAIL);
  if (m_bmpSource->GetMediaType(0, &m_pictureType) != S_OK || !m_pictureType.video || m_pictureType.frameDuration <= 0)
    return Fail(kErrOutPinVideoSource, E_FAIL);

  // Whole frames per second: a duration of 400000 units gives 25, and 333333 gives 30 with the
  // remainder dropped.
  const int framesPerSecond = int(kUnitsPerSecond / m_pictureType.frameDuration);
  // The video encoder reads three bytes per pixel, so any other depth is refused before it is
  // opened.
  if (m_pictureType.bitCount != 24 || !m_videoEncoder->Open(m_pictureType.width, m_pictureType.height, framesPerSecond))
    return Fail(kErrConnectVideoToEncode, E_FAIL);
  // The stream copies its parameters from the encoder's context, so the encoder has to be open by
  // now.
  m_videoStream = m_writer->AddStream(m_videoEncoder->Context());
  if (m_videoStream < 0) return Fail(kErrConnectVideoEncodeToMux, E_FAIL);

  const bool sixteenBit = m_soundType.bitsPerSample == 16;
  if (m_audioCompressed) {
    if (!sixteenBit || !m_audioEncoder->Open(m_soundType.sampleRate, m_soundType.channels))
      return Fail(kErrConnectAudioToEncode, E_FAIL);
    m_audioStream = m_writer->AddStream(m_audioEncoder->Context());
    if (m_audioStream < 0) return Fail(kErrConnectAudioEncodeToMux, E_FAIL);
  } else {
    // Plain PCM goes through the same class as MP3, so DeliverSound and Close need not know which
    // one is in use.
    m_audioEncoder = std::make_unique<AudioEncoder>(avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE));
    if (!sixteenBit || !m_audioEncoder->Bind() || !m_audioEncoder->Open(m_soundType.sampleRate, m_soundType.channels))
      return Fail(kErrConnectAudioToMux, E_FAIL);
    m_audioStream = m_writer->AddStream(m_audioEncoder->Context());
    if (m_audioStream < 0) return Fail(kErrConnectAudioToMux, E_FAIL);
  }
  // The sound is the master stream: its packets are timed by its own sample count, the
  // pictures by their frame numbers.
  m_lastResult = S_OK;
  return true;
}

bool CRecordGraph::SetOutputFile(const std::string& path) {
  // The result is S_OK before Build as well, so the writer is what shows that there is a graph.
  if (m_lastResult != S_OK || !m_writer) return false;
  std::error_code ignored;
  // std::filesystem::remove would delete an empty directory too, so a path naming one is left
  // alone.
  if (!std::filesystem::is_directory(path, ignored)) std::filesystem::remove(path, ignored);
  if (!m_writer->OpenFile(path)) return Fail(kErrSetFileName, E_FAIL);
  return Run();
}

bool CRecordGraph::Run() {
  if (m_lastResult != S_OK || !m_writer) return true;
  // The header comes before the sources start, because the writer drops any packet that arrives
  // before it.
  if (!m_writer->Start()) return Fail(kErrControlRun, E_FAIL);
  m_pictureSink = std::make_unique<SourceSink>(*this, &CRecordGraph::DeliverPicture);
  m_soundSink = std::make_unique<SourceSink>(*this, &CRecordGraph::DeliverSound);
  HRESULT hr = m_bmpSource->Run(m_pictureSink.get());
  if (hr == S_OK) hr = m_pcmSource->Run(m_soundSink.get());
  // A success code other than S_OK is a failure here too and is stored as E_FAIL. A source already
  // started keeps running until Close stops it.
  if (hr != S_OK) return Fail(kErrControlRun, FAILED(hr) ? hr : E_FAIL);
  m_running = true;
  return true;
}

void CRecordGraph::DeliverPicture(const SourceSample& sample) {
  // A 640 by 480 picture needs 640 * 480 * 3 = 921600 bytes; a shorter or unstamped sample is
  // dropped and not counted.
  const LONG pictureBytes = m_pictureType.width * m_pictureType.height * 3;
  if (!sample.timed || sample.length < pictureBytes) return;
  const AVCodecContext* context = m_videoEncoder->Context();
  // The start time becomes a frame number: at 400000 units per frame, 1200000 and 1250000 both
  // give 3, and the encoder skips the second as a repeat.
  m_videoEncoder->Encode(sample.data, sample.start / m_pictureType.frameDuration,
                         [&](AVPacket* packet) { m_writer->Write(m_videoStream, context, packet); });
  ++m_picturesDelivered;
}

void CRecordGraph::DeliverSound(const SourceSample& sample) {
  const AVCodecContext* context = m_audioEncoder->Context();
  m_audioEncoder->Encode(sample.data, std::size_t(sample.length),
                         [&](AVPacket* packet) { m_writer->Write(m_audioStream, context, packet); });
  m_soundBytesDelivered += sample.length;
}

void CRecordGraph::Close() {
  m_running = false;
  // The sources' workers end first: nothing reaches the encoders afterwards.
  if (m_bmpSource) (void)m_bmpSource->Stop();
  if (m_pcmSource) (void)m_pcmSource->Stop();
  if (m_writer) {
    // A stream index of 0 or more shows that the encoder was opened and its stream added, so a
    // partly built graph skips the flush.
    if (m_videoEncoder && m_videoStream >= 0) {
      const AVCodecContext* context = m_videoEncoder->Context();
      m_videoEncoder->Flush([&](AVPacket* packet) { m_writer->Write(m_videoStream, context, packet); });
    }
    if (m_audioEncoder && m_audioStream >= 0) {
      const AVCodecContext* context = m_audioEncoder->Context();
      m_audioEncoder->Flush([&](AVPacket* packet) { m_writer->Write(m_audioStream, context, packet); });
    }
    // The index is written last, after the packets the encoders were still holding.
    m_writer->Finish();
  }
  // The sources were given plain pointers to these sinks, so they may go only after both Stop
  // calls.
  m_pictureSink.reset();
  m_soundSink.reset();
  m_videoEncoder.reset();
  m_audioEncoder.reset();
  m_audioCompressed = false;
  m_writer.reset();
  m_videoStream = m_audioStream = -1;
  m_pcmPush = nullptr;
  m_bmpPush = nullptr;
  m_pcmSource = nullptr;
  m_bmpSource = nullptr;
  m_pictureType = m_soundType = {};
  m_opened = false;
}

}  // namespace clipvault
