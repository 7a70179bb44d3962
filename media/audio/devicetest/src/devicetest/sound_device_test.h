// The sound device test of the audio settings: the microphone is heard through the chosen
// speakers the way a room would carry it. Each captured block gets the microphone gain, its
// peak goes to a window for a level meter (message 11029, the peak as wParam), and the sound
// is Speex-encoded, decoded again and played once more than 0.4 s of it is buffered. It has
// its own streams and threads and leaves the room's devices alone.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "port/guid.h"
#include "port/messages.h"
#include "port/stoppable_thread.h"
#include "port/types.h"
#include "port/visibility.h"
#include "ring/sound_ring_buffer.h"
#include "speex/speex_codec.h"
#include "speex/speex_codec_sink.h"

namespace port {
class PeriodStream;
}

namespace audio {

class ZV_TEST_API CSoundDeviceTest final : public ISpeexCodecSink {
 public:
  static constexpr UINT kLevelMessage = 11029;
  static constexpr int kStartGain = 30;
  static constexpr DWORD kStartAboveBytes = 12800;
  static constexpr DWORD kPauseBelowBytes = 2560;
  static constexpr int kPauseMs = 1000;
  static constexpr DWORD kRingBytes = 2097152;
  static constexpr int kThreadStopMs = 3000;

  CSoundDeviceTest();
  // Stops a running test first.
  ~CSoundDeviceTest();
  CSoundDeviceTest(const CSoundDeviceTest&) = delete;
  CSoundDeviceTest& operator=(const CSoundDeviceTest&) = delete;

  // Configures (the gain becomes 30), opens both streams and starts the threads; true when
  // the streams exist and the threads run. A start while running changes nothing.
  bool Start(HWND window, const GUID& capture, const GUID& playback);
  void Stop();

  void SetGain(int gain) { m_gain = gain; }
  int Gain() const { return m_gain; }
  // 0 to 100; false without a playback stream.
  bool SetVolume(int volume);

  void OnEncodedFrame(const BYTE* data, int len, DWORD tag) override;
  void OnDecodedFrame(const BYTE* pcm, int len, DWORD tag) override;

 private:
  bool OpenStreams();
  void CaptureLoop(port::ThreadEvent& stop);
  void PlayLoop(port::ThreadEvent& stop);
  void ProcessCaptured(std::vector<BYTE>& block);
  // Writes the next period from the ring; short of sound, copies of the last byte.
  void FillPeriod();
  void MoveQueueToRing();

  bool m_configured = false;
  HWND m_window = nullptr;
  GUID m_captureGuid{};
  GUID m_playbackGuid{};
  std::atomic<int> m_gain{kStartGain};
  std::unique_ptr<port::PeriodStream> m_capture;
  std::unique_ptr<port::PeriodStream> m_play;

  std::mutex m_testLock;
  std::deque<std::vector<BYTE>> m_testQueue;  // under m_testLock
  CSoundRingBuffer m_ring;                    // the play thread's
  BYTE m_lastByte = 0;                        // the play thread's
  std::vector<BYTE> m_period;                 // the play thread's

  CSpeexCodec m_codec;
  port::StoppableThread m_captureThread;
  port::StoppableThread m_playThread;
};

}  // namespace audio
