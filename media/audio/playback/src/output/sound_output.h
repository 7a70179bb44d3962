// The playback side of the voice link: the mixed stream is queued, moved into a play ring and
// written to the speakers a period at a time. Playback starts once more than 25600 bytes
// (0.8 s) are buffered and stops when 1280 bytes or less remain; once a second whatever the
// ring holds beyond two seconds is thrown away, so that the delay cannot grow. Each period
// played also goes to the echo stage as the far-end sound while echo cancellation is on.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "port/stoppable_thread.h"
#include "port/types.h"
#include "port/visibility.h"
#include "ring/sound_ring_buffer.h"

struct GUID;

namespace port {
class PeriodStream;
}

namespace audio {

class CEchoCancel;

class ZV_TEST_API CSoundOutPut {
 public:
  static constexpr int kPeriodBytes = 1280;
  static constexpr int kPrefillBytes = 3 * kPeriodBytes;
  static constexpr DWORD kStartAboveBytes = 25600;
  static constexpr DWORD kStopAtBytes = 1280;
  static constexpr DWORD kKeptBytes = 64000;  // two seconds
  static constexpr DWORD kRingBytes = 2097152;
  static constexpr int kThreadStopMs = 3000;

  // `echo` (may be null) outlives this object.
  explicit CSoundOutPut(CEchoCancel* echo);
  ~CSoundOutPut();
  CSoundOutPut(const CSoundOutPut&) = delete;
  CSoundOutPut& operator=(const CSoundOutPut&) = delete;

  // Opens the playback stream on the device the GUID names; false when one is open already,
  // there is no playback device or it cannot be opened.
  bool CreateDevice(const GUID& device);
  // Closes the stream (stopping the threads first when they run).
  void FreeDirectSound();
  bool HasDevice() const { return bool(m_stream); }

  // Starts the play and speed threads and tells the echo stage that playback runs; Close
  // undoes both. False when they already run (Open) or could not be stopped in time (Close).
  bool Open();
  bool Close();

  // Starts or stops the stream alone, a pause that keeps the threads.
  bool StartSoundOutPut();
  bool StopSoundOutPut();

  // 0 to 100 (clamped); false without a stream.
  bool SetVolume(int volume);
  bool GetVolume(int& volume) const;

  // A copy of mixed sound for the play queue. Any thread.
  void AddPlayData(const BYTE* pcm, int len);

  DWORD PlayRingCount();
  DWORD PlayQueueCount();

  // One round of the play thread and one of the speed thread, for tests that drive them by
  // hand while Open has not started the threads.
  void PlayCycle();
  void SpeedCycle();
  bool IsPlaying() const { return m_playing; }

 private:
  struct SpeedCount {
    std::atomic<DWORD> tick{0};
    std::atomic<DWORD> bytes{0};
  };

  void PlayLoop(port::ThreadEvent& stop);
  void SpeedLoop(port::ThreadEvent& stop);
  void StartPlaying();
  void StopPlaying();
  // Writes the next period from the ring; short of sound, copies of the last byte fill it.
  void FillPeriod();
  void MoveQueueToRing();
  void WakeStream();
  static void Count(SpeedCount& count, std::atomic<DWORD>& speed, DWORD bytes);

  CEchoCancel* m_echo;
  std::unique_ptr<port::PeriodStream> m_stream;  // made and freed on the caller's thread
  std::atomic<bool> m_open{false};
  std::atomic<bool> m_playing{false};  // the play thread's
  BYTE m_lastByte = 0;                 // the play thread's
  std::vector<BYTE> m_period;          // the play thread's

  std::mutex m_playLock;
  std::deque<std::vector<BYTE>> m_playQueue;  // under m_playLock
  CSoundRingBuffer m_ring;                    // under its own lock

  SpeedCount m_played;
  std::atomic<DWORD> m_playSpeed{0};
  SpeedCount m_data;
  std::atomic<DWORD> m_dataSpeed{0};

  port::StoppableThread m_playThread;
  port::StoppableThread m_speedThread;
};

}  // namespace audio
