/*
 * Runs the capture thread: it waits on the stream for a period, reads it and passes it through the
 * echo stage to the sink. The stream has to exist before Start and outlast the thread, which is
 * why FreeDevice stops first and CreateDevice refuses while a capture is started.
 */
#include "capture/sound_input.h"

#include "output/voice_stream.h"
#include "port/guid.h"
#include "port/sound.h"
#include "speex/sound_input_sink.h"

namespace audio {

CSoundInPut::CSoundInPut() = default;

CSoundInPut::~CSoundInPut() { FreeDevice(); }

bool CSoundInPut::CreateDevice(const GUID& device) {
  if (m_started || m_stream) return false;
  m_stream = OpenVoiceStream(port::SoundDirection::Capture, device);
  return bool(m_stream);
}

void CSoundInPut::FreeDevice() {
  Stop();
  m_stream.reset();
}

bool CSoundInPut::Start(ISoundInPutSink* sink) {
  m_sink = sink;
  m_started = true;
  m_echo.SetCaptureRunning(true);
  if (!StartCapture()) {
    (void)Stop();
    return false;
  }
  m_thread.Start([this](port::ThreadEvent& stop) { CaptureLoop(stop); });
  return true;
}

bool CSoundInPut::Stop() {
  m_sink = nullptr;
  m_started = false;
  m_echo.SetCaptureRunning(false);
  // The wake is for a thread blocked in WaitPeriod, where it does not look at its stop event. The
  // stream is stopped only after this wait.
  const bool stopped = m_thread.Stop(kThreadStopMs, [this] { WakeStream(); });
  if (m_stream) m_stream->Stop();
  return stopped;
}

bool CSoundInPut::StartCapture() { return m_stream && (m_stream->IsRunning() || m_stream->Start()); }

bool CSoundInPut::StopCapture() {
  if (!m_stream) return false;
  m_stream->Stop();
  return true;
}

void CSoundInPut::CaptureLoop(port::ThreadEvent& stop) {
  std::vector<BYTE> period(kVoicePeriodBytes);
  while (!stop.Wait(0)) {
    const port::PeriodWait wait = m_stream->WaitPeriod();
    // A paused or failed stream is looked at again a millisecond later.
    if (wait != port::PeriodWait::Ready) {
      if (stop.Wait(1)) break;
      continue;
    }
    // One period a turn, so that the stop is seen between periods however fast they come.
    if (!m_stream->ReadPeriod(period)) continue;
    // The sink is loaded once per period, so a Stop that clears it between the test and the call
    // cannot make it null here. Periods read after that are dropped.
    if (ISoundInPutSink* sink = m_sink) m_echo.AddNearEnd(period.data(), int(period.size()), *sink);
  }
}

void CSoundInPut::WakeStream() {
  if (m_stream) m_stream->Wake();
}

}  // namespace audio
