// The capture side's echo stage: the sound written to the speakers (the far end) is taken out of
// the captured sound (the near end) by Speex's echo canceller, and a preprocessor bound to it
// suppresses the residual echo and noise. It works only while enabled and both the playback and
// the capture side are open; otherwise captured sound passes unchanged.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "port/types.h"
#include "port/visibility.h"

namespace audio {

class ISoundInPutSink;

class ZV_TEST_API CEchoCancel {
 public:
  static constexpr int kFrameSamples = 160;
  static constexpr int kFrameBytes = kFrameSamples * 2;
  static constexpr int kFilterLength = 1600;
  static constexpr int kAccumulatedBytes = 32000;

  CEchoCancel();
  ~CEchoCancel();
  CEchoCancel(const CEchoCancel&) = delete;
  CEchoCancel& operator=(const CEchoCancel&) = delete;

  // The play thread: a chunk written to the speakers (only while enabled).
  void AddFarEnd(const BYTE* data, int len);
  // The capture thread: a region read from the capture buffer; what goes on reaches `sink`,
  // as processed 320-byte frames while the stage works, else the region unchanged.
  void AddNearEnd(const BYTE* data, int len, ISoundInPutSink& sink);

  void SetEnabled(bool on) { m_enabled = on; }
  bool IsEnabled() const { return m_enabled; }
  void SetPlaybackRunning(bool running) { m_playbackRunning = running; }
  void SetCaptureRunning(bool running) { m_captureRunning = running; }

 private:
  struct States;

  void FarEndFrameIn(const BYTE* data, int len);
  void ProcessNearEndFrame(const BYTE* in, BYTE* out);

  std::unique_ptr<States> m_states;  // the capture thread's
  std::atomic<bool> m_enabled{false};
  std::atomic<bool> m_playbackRunning{false};
  std::atomic<bool> m_captureRunning{false};
  std::mutex m_farLock;
  std::deque<std::vector<BYTE>> m_farFrames;  // under m_farLock
  std::vector<BYTE> m_farAccumulated;         // the play thread's
  std::vector<BYTE> m_nearAccumulated;        // the capture thread's
  std::vector<BYTE> m_output;                 // one processed frame
};

}  // namespace audio
