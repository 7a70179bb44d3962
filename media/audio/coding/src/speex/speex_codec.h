// The voice coder: one Speex narrowband encoder with its preprocessor and one decoder, each fed
// by a queue and run by a thread of its own that reports to the owner (ISpeexCodecSink). The
// owner starts only the threads it needs. Every 320 bytes of the sound format (160 16-bit
// values, the two channels interleaved) are coded as one frame of 160 samples.
#pragma once

#include <atomic>
#include <memory>

#include "port/stoppable_thread.h"
#include "port/types.h"
#include "port/visibility.h"
#include "speex/chunk_queue.h"

namespace audio {

class ISpeexCodecSink;

class ZV_TEST_API CSpeexCodec {
 public:
  static constexpr int kFrameSamples = 160;
  static constexpr int kFrameBytes = kFrameSamples * 2;
  // A long silence is sent for this many frames (about 7 s) and then withheld.
  static constexpr unsigned kSilentFramesSent = 699;
  static constexpr int kThreadStopMs = 300;

  // `owner` outlives the codec; `tag` goes with what the decoder reports (a speaker's Uin).
  CSpeexCodec(ISpeexCodecSink* owner, DWORD tag);
  ~CSpeexCodec();
  CSpeexCodec(const CSpeexCodec&) = delete;
  CSpeexCodec& operator=(const CSpeexCodec&) = delete;

  void StartEncodeThread();
  void StartDecodeThread();
  void StopEncodeThread();
  void StopDecodeThread();

  // A copy of a captured PCM block, any length, for the encoder.
  void AddEncodeData(const BYTE* pcm, int len);
  // A copy of one encoded frame, for the decoder.
  void AddDecodeData(const BYTE* frame, int len, DWORD tag);
  std::size_t EncodeQueueCount() const { return m_encodeQueue.Count(); }
  std::size_t DecodeQueueCount() const { return m_decodeQueue.Count(); }

  // On: a long silence stops being sent (see kSilentFramesSent). On at construction.
  void SetSilenceSuppress(bool on) { m_silenceSuppress = on; }
  bool GetSilenceSuppress() const { return m_silenceSuppress; }

 private:
  struct Coder;

  void EncodeLoop(port::ThreadEvent& stop);
  void DecodeLoop(port::ThreadEvent& stop);
  void EncodeFrame(std::vector<BYTE>& frame);

  ISpeexCodecSink* m_owner;
  DWORD m_tag;
  std::unique_ptr<Coder> m_coder;
  ChunkQueue m_encodeQueue;
  ChunkQueue m_decodeQueue;
  unsigned m_silentFrames = 0;  // encode thread only
  bool m_inSilence = false;     // encode thread only
  std::atomic<bool> m_silenceSuppress{true};
  port::StoppableThread m_encodeThread;
  port::StoppableThread m_decodeThread;
};

// Decoded values as 16-bit samples: truncated toward zero, saturating beyond the range.
ZV_TEST_API void FloatsToPcm(const float* values, int count, std::int16_t* pcm);

}  // namespace audio
