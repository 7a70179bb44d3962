/*
 * Plays PCM handed in by AddPlayData. The caller's data waits in m_playQueue, and the play thread
 * moves it into the ring and feeds the stream from there period by period. A second thread looks
 * at the ring once a second and skips the surplus, which holds the delay down. The queue has
 * m_playLock and the ring its own lock; where both are needed, m_playLock is taken first. Both
 * threads run between Open and Close, and Open does not need a stream.
 */
#include "output/sound_output.h"

#include <algorithm>

#include "output/voice_stream.h"
#include "output/volume_scale.h"
#include "port/guid.h"
#include "port/messages.h"
#include "port/sound.h"
#include "shared/module_log.h"
#include "speex/echo_cancel.h"

namespace audio {

namespace {

constexpr DWORD kSpeedPeriodMs = 1000;

void Log(const char16_t* format, int first, int second) {
  ModuleLog::Write(u"-", __LINE__, u"--", 2, u"AUDIOLog", format, first, second);
}

}  // namespace

CSoundOutPut::CSoundOutPut(CEchoCancel* echo) : m_echo(echo), m_period(kPeriodBytes), m_ring(kRingBytes) {}

CSoundOutPut::~CSoundOutPut() { FreeDirectSound(); }

bool CSoundOutPut::CreateDevice(const GUID& device) {
  if (m_stream) return false;
  m_stream = OpenVoiceStream(port::SoundDirection::Playback, device);
  return bool(m_stream);
}

void CSoundOutPut::FreeDirectSound() {
  // Closes first, because the play thread uses the stream.
  Close();
  if (!m_stream) return;
  ModuleLog::Write(u"-", __LINE__, u"--", 2, u"AUDIOLog", u"CSoundOutPut::FreeDirectSound()");
  m_stream.reset();
}

bool CSoundOutPut::Open() {
  if (m_open) return false;
  m_open = true;
  if (m_echo) m_echo->SetPlaybackRunning(true);
  m_speedThread.Start([this](port::ThreadEvent& stop) { SpeedLoop(stop); });
  m_playThread.Start([this](port::ThreadEvent& stop) { PlayLoop(stop); });
  return true;
}

bool CSoundOutPut::Close() {
  if (!m_open) return false;
  m_open = false;
  if (m_echo) m_echo->SetPlaybackRunning(false);
  // Both results are stored before they are combined, so a failure of the first stop cannot skip
  // the second.
  const bool speedStopped = m_speedThread.Stop(kThreadStopMs);
  const bool playStopped = m_playThread.Stop(kThreadStopMs, [this] { WakeStream(); });
  return speedStopped && playStopped;
}

// A stream that is already running counts as success and is not started again.
bool CSoundOutPut::StartSoundOutPut() { return m_stream && (m_stream->IsRunning() || m_stream->Start()); }

bool CSoundOutPut::StopSoundOutPut() {
  if (!m_stream) return false;
  m_stream->Stop();
  return true;
}

bool CSoundOutPut::SetVolume(int volume) {
  if (!m_stream) return false;
  m_stream->SetGain(port::GainOfHundredthsDb(HundredthsDbOfVolume(volume)));
  return true;
}

bool CSoundOutPut::GetVolume(int& volume) const {
  if (!m_stream) return false;
  volume = VolumeOfGain(m_stream->Gain());
  return true;
}

void CSoundOutPut::AddPlayData(const BYTE* pcm, int len) {
  if (!pcm || len <= 0) return;
  {
    const std::lock_guard guard(m_playLock);
    m_playQueue.emplace_back(pcm, pcm + len);
  }
  // Outside the lock, since the counting does not touch the queue.
  Count(m_data, m_dataSpeed, DWORD(len));
}

DWORD CSoundOutPut::PlayRingCount() {
  const std::lock_guard guard(m_ring.Lock());
  return m_ring.Count();
}

DWORD CSoundOutPut::PlayQueueCount() {
  const std::lock_guard guard(m_playLock);
  return DWORD(m_playQueue.size());
}

void CSoundOutPut::PlayLoop(port::ThreadEvent& stop) {
  while (!stop.Wait(1)) PlayCycle();
  {
    // Same lock order as in MoveQueueToRing; taking the two in opposite orders could deadlock.
    const std::lock_guard guard(m_playLock);
    m_playQueue.clear();
    const std::lock_guard ringGuard(m_ring.Lock());
    m_ring.Clear();
  }
  if (m_playing && m_stream) m_stream->Stop();
  m_playing = false;
}

void CSoundOutPut::PlayCycle() {
  if (m_playing) {
    // If no period is ready, the cycle still moves queued sound and checks the level below.
    if (m_stream->WaitPeriod() == port::PeriodWait::Ready) {
      FillPeriod();
      Count(m_played, m_playSpeed, kPeriodBytes);
    }
  } else if (m_stream && PlayRingCount() > kStartAboveBytes) {
    StartPlaying();
  }
  MoveQueueToRing();
  // Checked after the move, so that playing stops only if the queue could not lift the ring above
  // the mark either.
  if (m_playing && PlayRingCount() <= kStopAtBytes) StopPlaying();
}

void CSoundOutPut::StartPlaying() {
  // Writes whole periods until kPrefillBytes are reached, so the stream has sound when it starts.
  for (int written = 0; written < kPrefillBytes; written += kPeriodBytes) FillPeriod();
  // A failed start leaves m_playing false, and a later cycle tries again once the ring is above
  // the start mark.
  if (!m_stream->Start()) return;
  Count(m_played, m_playSpeed, kPrefillBytes);
  Log(u"Play Start,GetPalyDataNum()=%d,listNum()=%d", int(PlayRingCount()), 0);
  m_playing = true;
}

void CSoundOutPut::StopPlaying() {
  m_stream->Stop();
  // Tick 0 tells Count to begin a new measurement, so the silent time is not counted into the next
  // speed.
  m_played.tick = 0;
  m_played.bytes = 0;
  m_playSpeed = 0;
  Log(u"No have data Play,Play Stop,GetPalyDataNum()=%d,listNum()=%d", int(PlayRingCount()), 0);
  m_playing = false;
}

void CSoundOutPut::FillPeriod() {
  DWORD read = 0;
  {
    // The lock covers only the read, so neither the echo canceller nor the stream write holds up
    // the other users of the ring.
    const std::lock_guard guard(m_ring.Lock());
    read = m_ring.Read(m_period.data(), DWORD(m_period.size()));
  }
  if (read > 0) m_lastByte = m_period[read - 1];
  // A short read is padded with the last byte played, and an empty ring repeats it through the
  // whole period.
  std::fill(m_period.begin() + std::ptrdiff_t(read), m_period.end(), m_lastByte);
  // The canceller gets the very bytes the stream is given, padding included.
  if (m_echo && m_echo->IsEnabled()) m_echo->AddFarEnd(m_period.data(), int(m_period.size()));
  (void)m_stream->WritePeriod(m_period);
}

void CSoundOutPut::MoveQueueToRing() {
  const std::lock_guard guard(m_playLock);
  const std::lock_guard ringGuard(m_ring.Lock());
  // A chunk that does not fit stays at the front for a later cycle, which keeps the order.
  while (!m_playQueue.empty() && m_playQueue.front().size() <= m_ring.FreeSpace()) {
    m_ring.Write(m_playQueue.front().data(), DWORD(m_playQueue.front().size()));
    m_playQueue.pop_front();
  }
}

void CSoundOutPut::WakeStream() {
  if (m_stream) m_stream->Wake();
}

void CSoundOutPut::SpeedLoop(port::ThreadEvent& stop) {
  while (!stop.Wait(int(kSpeedPeriodMs))) SpeedCycle();
}

void CSoundOutPut::SpeedCycle() {
  // Reading also resets, so a speed not measured again since the last cycle shows as 0.
  const DWORD playSpeed = m_playSpeed.exchange(0);
  const DWORD dataSpeed = m_dataSpeed.exchange(0);
  const std::lock_guard guard(m_ring.Lock());
  const DWORD count = m_ring.Count();
  if (count <= kKeptBytes) return;
  // Leaves kKeptBytes in the ring. The lock is held from the count to the skip, so the surplus
  // cannot change in between.
  const DWORD skipped = m_ring.Skip(count - kKeptBytes);
  ModuleLog::Write(u"-", __LINE__, u"--", 2, u"AUDIOLog", u"GetPlaySpeed() = %d ,GetDataSpeed()=%d,GetPalyDataNum()=%d",
                   int(playSpeed), int(dataSpeed), int(count));
  ModuleLog::Write(u"-", __LINE__, u"--", 2, u"AUDIOLog", u"PlayMove() = %d ", int(skipped));
}

void CSoundOutPut::Count(SpeedCount& count, std::atomic<DWORD>& speed, DWORD bytes) {
  count.bytes += bytes;
  const DWORD now = GetTickCount();
  // Opens the period on the first call and publishes the total on the first call at least 1000 ms
  // later. With 1280 bytes each at ticks 5000, 5400 and 6100, the third call stores 3840. The sum
  // is not divided by the time that really passed.
  if (count.tick == 0) {
    count.tick = now;
  } else if (now - count.tick >= kSpeedPeriodMs) {
    speed = count.bytes.exchange(0);
    count.tick = now;
  }
}

}  // namespace audio
