// The sliding window of the UDP file sender: which chunk goes out when. It starts with one
// chunk in flight and grows by one per acknowledgement, measures round trips in 50-ms ticks,
// sends again what times out, and early what is missing below a later acknowledged chunk.
// The acknowledgement bitmap is the sender's; the window keeps only the chunks in flight.
#pragma once

#include <array>

#include "helpers/bound_method.h"
#include "port/com.h"
#include "port/visibility.h"

namespace peerway {

class CChunkBitmap;

// The sender that owns the window: sends chunk `index` (a `PT_DATA`).
class SlideWindowOwner {
 public:
  virtual void SendChunk(DWORD index) = 0;

 protected:
  ~SlideWindowOwner() = default;
};

class ZV_TEST_API CFileUdpSlideWindow {
 public:
  static constexpr DWORD kMaxRingSize = 65;
  static constexpr UINT kTickTimerId = 1;
  static constexpr UINT kTickMs = 50;
  static constexpr DWORD kNoChunk = 0x7FFFFFFF;

  CFileUdpSlideWindow();
  ~CFileUdpSlideWindow();
  CFileUdpSlideWindow(const CFileUdpSlideWindow&) = delete;
  CFileUdpSlideWindow& operator=(const CFileUdpSlideWindow&) = delete;

  // ringSize: 65535 / chunk size (2 to 65). Sends the first clear chunk of the bitmap. False
  // while running or without owner or bitmap.
  [[nodiscard]] bool Start(SlideWindowOwner* owner, const CChunkBitmap* acknowledged, DWORD ringSize);
  void Stop();
  bool IsRunning() const { return m_running; }

  // An acknowledgement taken for chunk `index` without a round-trip sample or growth (the
  // run before an acknowledged chunk). False when it is not in flight.
  bool MarkAcked(DWORD index);
  // The acknowledgement of chunk `index` (its bit already set): samples the round trip,
  // sends gaps below it early, grows the window and sends what it now allows. False when not
  // running or not in flight.
  bool OnAck(DWORD index);

  DWORD Window() const { return m_window; }
  float SmoothedRoundTripMs() const { return m_smoothedRtt; }
  float TimeoutMs() const { return m_timeout; }

  // The window after a time-out of `lost` chunks: window / lost, at least 6, below the ring size.
  static DWORD WindowAfterTimeout(DWORD window, DWORD lost, DWORD ringSize);
  // The time-out after a time-out: 3000 ms when the window had been 6 or smaller, else
  // doubled up to 12000 ms.
  static float TimeoutAfterTimeout(DWORD windowBefore, float timeout);

 private:
  struct Entry {
    INT age = 0;  // 50-ms ticks since sent; -1 acknowledged
    DWORD chunk = kNoChunk;
  };

  DWORD Next(DWORD position) const { return (position + 1) % m_ringSize; }
  DWORD Distance(DWORD from, DWORD to) const { return (to + m_ringSize - from) % m_ringSize; }
  // The ring position of `chunk` among those in flight, or m_ringSize.
  DWORD FindInFlight(DWORD chunk) const;
  DWORD NextClearAfter(DWORD chunk) const;
  void Sample(DWORD index, INT age);
  void SendEarly(DWORD index);
  void FillAndSend();
  void OnTimer(UINT id);
  void OnTimeout();

  std::array<Entry, kMaxRingSize> m_ring{};
  DWORD m_ringSize = kMaxRingSize;
  DWORD m_head = 0;
  DWORD m_send = 0;
  DWORD m_tail = 0;
  DWORD m_window = 1;
  float m_smoothedRtt = 0;
  float m_timeout = 3000;
  DWORD m_sampleFloor = 0;
  bool m_fastRecovery = false;
  DWORD m_fastRecoveryChunk = 0;
  const CChunkBitmap* m_acknowledged = nullptr;
  SlideWindowOwner* m_owner = nullptr;
  bool m_running = false;
  ComPtr<CTimerAdapter<CFileUdpSlideWindow>> m_timer;
};

}  // namespace peerway
