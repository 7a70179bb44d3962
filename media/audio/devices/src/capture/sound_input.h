// The capture side of the voice link: a capture stream in two periods of 1280 bytes and a
// thread that hands each period read, through the echo stage, to the sink.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "port/stoppable_thread.h"
#include "port/types.h"
#include "port/visibility.h"
#include "speex/echo_cancel.h"

struct GUID;

namespace port {
class PeriodStream;
}

namespace audio {

class ISoundInPutSink;

class ZV_TEST_API CSoundInPut {
 public:
  static constexpr int kThreadStopMs = 3000;

  CSoundInPut();
  ~CSoundInPut();
  CSoundInPut(const CSoundInPut&) = delete;
  CSoundInPut& operator=(const CSoundInPut&) = delete;

  // Opens the capture stream on the device the GUID names; false when started already, there
  // is no capture device or it cannot be opened.
  bool CreateDevice(const GUID& device);
  // Stops a running capture and closes the stream.
  void FreeDevice();

  // Starts the stream and the capture thread, which hands what it reads to `sink` (outliving
  // the capture). False without a stream or when the stream does not start.
  bool Start(ISoundInPutSink* sink);
  // Stops the thread and the stream; false when the thread did not end in time.
  bool Stop();

  // The stream alone, a pause that keeps the thread.
  bool StartCapture();
  bool StopCapture();

  CEchoCancel& Echo() { return m_echo; }

 private:
  void CaptureLoop(port::ThreadEvent& stop);
  void WakeStream();

  std::unique_ptr<port::PeriodStream> m_stream;  // made and freed on the caller's thread
  std::atomic<ISoundInPutSink*> m_sink{nullptr};
  std::atomic<bool> m_started{false};
  CEchoCancel m_echo;
  port::StoppableThread m_thread;
};

}  // namespace audio
