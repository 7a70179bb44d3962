// The recording graph: Grabfilter's PCM and BMP push sources feed an audio encoder (MP3 when
// there is one, else the PCM goes in as it is) and the H.264 video encoder, whose packets the
// AVI multiplexer writes to the file. Built, given its file and run by the thread that starts a
// recording, closed by the one that stops it; the pushes read its last result and running flag
// from their own threads.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "graph/record_filters.h"
#include "interfaces/grabfilter.h"
#include "port/visibility.h"

namespace clipvault {

class AudioEncoder;
class AviWriter;
class VideoEncoder;

class ZV_TEST_API CRecordGraph {
 public:
  explicit CRecordGraph(RecordFilters filters = DefaultRecordFilters());
  ~CRecordGraph();
  CRecordGraph(const CRecordGraph&) = delete;
  CRecordGraph& operator=(const CRecordGraph&) = delete;

  // Creates and connects every filter; false at the first step that fails.
  bool Build();
  // Sets the file (an existing one is replaced) and runs the graph.
  bool SetOutputFile(const std::string& path);
  bool Run();
  // Stops the sources, writes out what the encoders hold and the file's index, and lets go of
  // everything there is. Safe on a graph built partly or not at all.
  void Close();

  [[nodiscard]] HRESULT LastResult() const { return m_lastResult; }
  [[nodiscard]] int ErrorId() const { return m_errorId; }
  [[nodiscard]] bool Opened() const { return m_opened; }
  [[nodiscard]] bool IsRunning() const { return m_running; }
  // The push interfaces; null until built.
  [[nodiscard]] IPCMToAvi* PcmPush() const { return m_pcmPush.get(); }
  [[nodiscard]] IBMPToAvi* BmpPush() const { return m_bmpPush.get(); }
  // True when the audio goes through the MP3 encoder.
  [[nodiscard]] bool HasAudioEncoder() const { return m_audioCompressed; }
  // What the sources have delivered since the graph was built.
  [[nodiscard]] int PicturesDelivered() const { return m_picturesDelivered; }
  [[nodiscard]] long long SoundBytesDelivered() const { return m_soundBytesDelivered; }

 private:
  class SourceSink;

  bool Open();
  bool BuildSteps();
  // Records a failure: its id, its result and, for most ids, a log line.
  bool Fail(int id, HRESULT result);
  void DeliverPicture(const SourceSample& sample);
  void DeliverSound(const SourceSample& sample);

  RecordFilters m_filters;
  std::atomic<HRESULT> m_lastResult{S_OK};
  int m_errorId = 0;
  bool m_opened = false;
  std::atomic<bool> m_running{false};
  std::atomic<int> m_picturesDelivered{0};
  std::atomic<long long> m_soundBytesDelivered{0};

  ComPtr<IPushSource> m_pcmSource;
  ComPtr<IPushSource> m_bmpSource;
  ComPtr<IPCMToAvi> m_pcmPush;
  ComPtr<IBMPToAvi> m_bmpPush;
  SourceMediaType m_pictureType;
  SourceMediaType m_soundType;
  std::unique_ptr<AviWriter> m_writer;
  std::unique_ptr<VideoEncoder> m_videoEncoder;
  std::unique_ptr<AudioEncoder> m_audioEncoder;  // MP3, or PCM without a compressor
  bool m_audioCompressed = false;
  int m_videoStream = -1;
  int m_audioStream = -1;
  std::unique_ptr<SourceSink> m_pictureSink;
  std::unique_ptr<SourceSink> m_soundSink;
};

}  // namespace clipvault
