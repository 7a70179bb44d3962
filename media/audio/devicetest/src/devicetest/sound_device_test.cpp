/*
 * Loops the microphone back to the speakers. The capture thread amplifies each period and gives it
 * to the codec, whose encoded frames return through OnEncodedFrame and go straight back in for
 * decoding. Decoded PCM lands in m_testQueue under m_testLock. From there the play thread moves it
 * into the ring and on to the playback stream; no other thread touches the ring, so it is used
 * here without a lock.
 */
#include "devicetest/sound_device_test.h"

#include <algorithm>

#include "devicetest/mic_gain.h"
#include "output/voice_stream.h"
#include "output/volume_scale.h"
#include "port/sound.h"
#include "shared/module_log.h"

namespace audio {

namespace {

constexpr int kPrefillPeriods = 3;

}  // namespace

CSoundDeviceTest::CSoundDeviceTest() : m_ring(kRingBytes), m_period(kVoicePeriodBytes), m_codec(this, 0) {}

CSoundDeviceTest::~CSoundDeviceTest() { Stop(); }

bool CSoundDeviceTest::Start(HWND window, const GUID& capture, const GUID& playback) {
  // Until Stop, later calls skip this block, so the devices and window of the first call stay in
  // force even when that call failed to open a stream.
  if (!m_configured) {
    m_captureGuid = capture;
    m_playbackGuid = playback;
    m_window = window;
    {
      const std::lock_guard guard(m_testLock);
      m_testQueue.clear();
    }
    m_codec.StartEncodeThread();
    m_codec.StartDecodeThread();
    m_gain = kStartGain;
    m_configured = true;
  }
  if (!OpenStreams()) return false;
  if (!m_capture->IsRunning() && !m_capture->Start()) return false;
  m_captureThread.Start([this](port::ThreadEvent& stop) { CaptureLoop(stop); });
  m_playThread.Start([this](port::ThreadEvent& stop) { PlayLoop(stop); });
  return true;
}

bool CSoundDeviceTest::OpenStreams() {
  // Opens just the stream that is missing, so a repeated Start keeps one that is already open.
  if (!m_capture) m_capture = OpenVoiceStream(port::SoundDirection::Capture, m_captureGuid);
  if (!m_play) m_play = OpenVoiceStream(port::SoundDirection::Playback, m_playbackGuid);
  return m_capture && m_play;
}

void CSoundDeviceTest::Stop() {
  if (!m_configured) return;
  {
    const std::lock_guard guard(m_testLock);
    m_testQueue.clear();
  }
  // Playback ends first: once its thread no longer runs, ProcessCaptured and OnDecodedFrame drop
  // whatever still arrives. Wake is there for a thread that sits in WaitPeriod and could not see
  // the stop.
  m_playThread.Stop(kThreadStopMs, [this] {
    if (m_play) m_play->Wake();
  });
  m_captureThread.Stop(kThreadStopMs, [this] {
    if (m_capture) m_capture->Wake();
  });
  // The streams go after the threads, because both loops use them without checking for null.
  if (m_capture) m_capture->Stop();
  m_capture.reset();
  ModuleLog::Write(u"-", __LINE__, u"--", 2, u"AUDIOLog", u"CSoundDeviceTest::FreePlayDirectSound()");
  m_play.reset();
  m_codec.StopEncodeThread();
  m_codec.StopDecodeThread();
  m_configured = false;
}

bool CSoundDeviceTest::SetVolume(int volume) {
  if (!m_play) return false;
  m_play->SetGain(port::GainOfHundredthsDb(HundredthsDbOfVolume(volume)));
  return true;
}

void CSoundDeviceTest::OnEncodedFrame(const BYTE* data, int len, DWORD) { m_codec.AddDecodeData(data, len, 0); }

void CSoundDeviceTest::OnDecodedFrame(const BYTE* pcm, int len, DWORD) {
  // Without the play thread nothing would empty the queue, so late frames are dropped.
  if (!m_playThread.Running() || len <= 0) return;
  const std::lock_guard guard(m_testLock);
  m_testQueue.emplace_back(pcm, pcm + len);
}

void CSoundDeviceTest::CaptureLoop(port::ThreadEvent& stop) {
  std::vector<BYTE> block(kVoicePeriodBytes);
  while (!stop.Wait(0)) {
    const port::PeriodWait wait = m_capture->WaitPeriod();
    // A paused or failed stream is looked at again a millisecond later.
    if (wait != port::PeriodWait::Ready) {
      if (stop.Wait(1)) break;
      continue;
    }
    // One period a turn, so that the stop is seen between periods however fast they come.
    if (m_capture->ReadPeriod(block)) ProcessCaptured(block);
  }
}

void CSoundDeviceTest::ProcessCaptured(std::vector<BYTE>& block) {
  if (!m_playThread.Running()) return;
  const int peak = ApplyMicGain(block.data(), int(block.size()), m_gain);
  // Posted, not sent, so the capture thread does not wait for the window to handle it.
  if (m_window) PostMessage(m_window, kLevelMessage, WPARAM(peak), 0);
  m_codec.AddEncodeData(block.data(), int(block.size()));
}

void CSoundDeviceTest::PlayLoop(port::ThreadEvent& stop) {
  bool playing = false;
  // While buffering the thread looks every millisecond; while playing it waits for the device.
  while (!stop.Wait(playing ? 0 : 1)) {
    if (playing) {
      const port::PeriodWait wait = m_play->WaitPeriod();
      if (wait == port::PeriodWait::Ready) FillPeriod();
      // The loop's own wait is 0 while playing, so this millisecond keeps a failed stream from
      // making the thread spin.
      if (wait == port::PeriodWait::Failed && stop.Wait(1)) break;
    } else if (m_ring.Count() > kStartAboveBytes) {
      // Gives the stream sound to begin with before it is started.
      for (int i = 0; i < kPrefillPeriods; ++i) FillPeriod();
      playing = m_play->IsRunning() || m_play->Start();
    }
    // Comes before the low-mark check, so that sound already decoded counts as buffered.
    MoveQueueToRing();
    // At 12800 bytes for 0.4 s, the low mark of 2560 is 80 ms. Playing resumes only above the
    // higher mark, which keeps it from flipping on and off around one level.
    if (playing && m_ring.Count() < kPauseBelowBytes) {
      m_play->Stop();
      playing = false;
      if (stop.Wait(kPauseMs)) break;
    }
  }
  {
    const std::lock_guard guard(m_testLock);
    m_testQueue.clear();
    m_ring.Clear();
  }
  if (playing) m_play->Stop();
}

void CSoundDeviceTest::FillPeriod() {
  const DWORD read = m_ring.Read(m_period.data(), DWORD(m_period.size()));
  // Kept across calls: when the ring gives nothing, the last byte of an earlier period fills the
  // whole new one.
  if (read > 0) m_lastByte = m_period[read - 1];
  std::fill(m_period.begin() + std::ptrdiff_t(read), m_period.end(), m_lastByte);
  (void)m_play->WritePeriod(m_period);
}

void CSoundDeviceTest::MoveQueueToRing() {
  const std::lock_guard guard(m_testLock);
  // A chunk moves whole or stays at the front, so order is kept and none is split when the ring is
  // full.
  while (!m_testQueue.empty() && m_testQueue.front().size() <= m_ring.FreeSpace()) {
    m_ring.Write(m_testQueue.front().data(), DWORD(m_testQueue.front().size()));
    m_testQueue.pop_front();
  }
}

}  // namespace audio
