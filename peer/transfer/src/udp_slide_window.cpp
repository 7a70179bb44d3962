// The UDP sender's sliding window.
#include "udp_slide_window.h"

#include <algorithm>

#include "chunk_bitmap.h"
#include "common/timer.h"
#include "shared/module_log.h"

namespace peerway {
namespace {

constexpr const char16_t* kSlideWindowTag = u"CFileUdpSlideWindow";
constexpr float kStartTimeoutMs = 3000;
constexpr float kMaxTimeoutMs = 12000;
// Both the smallest window a time-out leaves, ring size permitting, and the limit up to which the
// time-out goes back to its starting value.
constexpr DWORD kSmallWindow = 6;
// An acknowledgement above this chunk looks for a gap in the chunks just below it.
constexpr DWORD kEarlyResendSpan = 6;

}  // namespace

CFileUdpSlideWindow::CFileUdpSlideWindow()
    : m_timer(CTimerAdapter<CFileUdpSlideWindow>::Make(this, &CFileUdpSlideWindow::OnTimer)) {}

CFileUdpSlideWindow::~CFileUdpSlideWindow() {
  m_timer->Detach();
  (void)Timer::KillTimer(m_timer.get(), 0);
}

// A window of 40 with 3 lost becomes 13; with 20 lost, 40 / 20 = 2 is raised to 6. In a ring of 6
// the result is cut to 5, since Distance can never reach the ring size and FillAndSend would not
// end.
DWORD CFileUdpSlideWindow::WindowAfterTimeout(DWORD window, DWORD lost, DWORD ringSize) {
  const DWORD shrunk = std::max(lost > 0 ? window / lost : window, kSmallWindow);
  return std::min(shrunk, ringSize - 1);
}

// With a window of 7, a time-out of 4000 ms becomes 8000 and one of 7000 is capped at 12000; with
// a window of 6 both go back to 3000.
float CFileUdpSlideWindow::TimeoutAfterTimeout(DWORD windowBefore, float timeout) {
  return windowBefore <= kSmallWindow ? kStartTimeoutMs : std::min(timeout * 2, kMaxTimeoutMs);
}

bool CFileUdpSlideWindow::Start(SlideWindowOwner* owner, const CChunkBitmap* acknowledged, DWORD ringSize) {
  if (m_running || !owner || !acknowledged || ringSize < 2 || ringSize > kMaxRingSize) return false;
  m_owner = owner;
  m_acknowledged = acknowledged;
  m_smoothedRtt = 0;
  m_timeout = kStartTimeoutMs;
  m_ringSize = ringSize;
  m_window = 1;
  m_head = 0;
  m_send = 1;
  // Positions from m_head up to m_send are in flight. The entry at m_tail is not: it holds the
  // chunk chosen to go next, which is why a ring needs at least two entries.
  m_tail = 1;
  m_sampleFloor = 0;
  m_fastRecovery = false;
  DWORD first = kNoChunk;
  if (!acknowledged->FirstClear(&first)) first = kNoChunk;
  const DWORD second = NextClearAfter(first);
  m_ring[0] = {0, first};
  m_ring[1] = {0, second};
  ModuleLog::Write(u"-", 0, u"--", 2, kSlideWindowTag, u"Start dwFirstSeq[%u] dwSecondSeq[%u]", first, second);
  // Set before the first send, because Stop does nothing on a window that is not running and the
  // owner may call it from inside SendChunk.
  m_running = true;
  (void)Timer::SetTimer(kTickMs, m_timer.get(), kTickTimerId);
  if (first != kNoChunk) m_owner->SendChunk(first);
  return true;
}

void CFileUdpSlideWindow::Stop() {
  if (!m_running) return;
  (void)Timer::KillTimer(m_timer.get(), kTickTimerId);
  m_running = false;
}

// kNoChunk leads to kNoChunk, so past the last clear chunk the ring fills with empty entries that
// FillAndSend does not send.
DWORD CFileUdpSlideWindow::NextClearAfter(DWORD chunk) const {
  DWORD next = kNoChunk;
  if (chunk == kNoChunk || !m_acknowledged->NextClear(chunk, &next)) return kNoChunk;
  return next;
}

DWORD CFileUdpSlideWindow::FindInFlight(DWORD chunk) const {
  for (DWORD position = m_head; position != m_send; position = Next(position))
    if (m_ring[position].chunk == chunk) return position;
  return m_ringSize;
}

// The head stays where it is; the next OnAck moves it over the entries marked here.
bool CFileUdpSlideWindow::MarkAcked(DWORD index) {
  if (!m_running || index == kNoChunk) return false;
  const DWORD position = FindInFlight(index);
  if (position == m_ringSize) return false;
  m_ring[position].age = -1;
  return true;
}

bool CFileUdpSlideWindow::OnAck(DWORD index) {
  if (!m_running || index == kNoChunk) return false;
  const DWORD position = FindInFlight(index);
  if (position == m_ringSize) return false;
  // Chunks at or below the floor may have been sent more than once, so their acknowledgements
  // would give a doubtful round trip.
  if (index > m_sampleFloor) {
    Sample(index, m_ring[position].age);
    SendEarly(index);
    if (!m_running) return true;  // the owner stopped the window while sending
  }
  m_ring[position].age = -1;
  // The acknowledgement of the chunk that opened the recovery closes it without growth; others
  // grow the window by one, up to the ring size less one.
  if (m_fastRecovery && index == m_fastRecoveryChunk)
    m_fastRecovery = false;
  else if (m_window < m_ringSize - 1)
    ++m_window;
  while (m_head != m_send && m_ring[m_head].age == -1) m_head = Next(m_head);
  FillAndSend();
  return true;
}

// A first sample of 3 ticks gives 150 ms and a time-out of 300. A second of 5 ticks gives 150 * 7
// / 8 + 250 / 8 = 162.5 ms and a time-out of 325. Age 0 counts as one tick, so the time-out does
// not drop to zero.
void CFileUdpSlideWindow::Sample(DWORD index, INT age) {
  m_sampleFloor = index;
  const float sampleMs = age > 0 ? float(age) * kTickMs : float(kTickMs);
  m_smoothedRtt = m_smoothedRtt < 1 ? sampleMs : m_smoothedRtt * 7 / 8 + sampleMs / 8;
  m_timeout = std::min(m_smoothedRtt * 2, kMaxTimeoutMs);
}

// Chunks missing right below an acknowledged one were most likely lost: send them again
// before they time out.
void CFileUdpSlideWindow::SendEarly(DWORD index) {
  // For index 10 the chunks 9 down to 4 are searched. Up to index 6 nothing is sent early, which
  // also keeps the subtraction from wrapping.
  DWORD gap = 0;
  if (index <= kEarlyResendSpan || !m_acknowledged->GapBelow(index - 1, index - kEarlyResendSpan, &gap)) return;
  // Resent chunks start again at age 0, or the next tick could time them out on their old age.
  for (DWORD chunk = gap; chunk < index && m_running; ++chunk) {
    m_owner->SendChunk(chunk);
    for (DWORD position = m_head; position != m_tail; position = Next(position))
      if (m_ring[position].chunk == chunk) m_ring[position].age = 0;
  }
  if (!m_fastRecovery) {
    m_fastRecovery = true;
    m_fastRecoveryChunk = gap;
  }
}

// Extends the ring until it spans the window, picking each new chunk from the bitmap, then sends
// what was added. A window of 3 with one chunk in flight adds two.
void CFileUdpSlideWindow::FillAndSend() {
  while (Distance(m_head, m_tail) < m_window) {
    const DWORD previous = m_tail;
    m_tail = Next(m_tail);
    m_ring[m_tail] = {0, NextClearAfter(m_ring[previous].chunk)};
  }
  while (m_send != m_tail && m_running) {
    const DWORD chunk = m_ring[m_send].chunk;
    m_send = Next(m_send);
    if (chunk != kNoChunk) m_owner->SendChunk(chunk);
  }
}

// Entries age by one tick per call, so the starting time-out of 3000 ms is reached at 60 ticks.
void CFileUdpSlideWindow::OnTimer(UINT id) {
  if (id != kTickTimerId || !m_running) return;
  bool timedOut = false;
  const INT timeoutMs = INT(m_timeout);
  for (DWORD position = m_head; position != m_send; position = Next(position)) {
    Entry& entry = m_ring[position];
    if (entry.age == -1) continue;
    ++entry.age;
    if (entry.age * INT(kTickMs) >= timeoutMs) timedOut = true;
  }
  if (timedOut) OnTimeout();
}

// A window of 20 with 2 chunks lost shrinks to 10, but only the first unacknowledged chunk goes
// out now. Its acknowledgement grows the window to 11 and lets FillAndSend send up to 11 chunks at
// once.
void CFileUdpSlideWindow::OnTimeout() {
  const INT timeoutMs = INT(m_timeout);
  DWORD lost = 0;
  DWORD firstUnacked = m_ringSize;
  for (DWORD position = m_head; position != m_send; position = Next(position)) {
    const Entry& entry = m_ring[position];
    if (entry.age == -1) continue;
    if (firstUnacked == m_ringSize) firstUnacked = position;
    if (entry.age * INT(kTickMs) >= timeoutMs) ++lost;
  }
  const DWORD windowBefore = m_window;
  m_window = WindowAfterTimeout(m_window, lost, m_ringSize);
  m_smoothedRtt = 0;
  m_fastRecovery = false;
  m_timeout = TimeoutAfterTimeout(windowBefore, m_timeout);
  // Chunks sent again give no round-trip samples.
  m_sampleFloor = m_ring[m_send].chunk;
  if (firstUnacked == m_ringSize) {
    ModuleLog::Write(u"-", 0, u"--", 2, kSlideWindowTag, u"Error:nFirstFlight == -1");
    return;
  }
  // Start the ring anew from the first unacknowledged chunk; the bitmap brings back the
  // others as the window fills.
  const DWORD chunk = m_ring[firstUnacked].chunk;
  // Moving the head to the old tail drops the other entries in flight; late acknowledgements for
  // them are no longer found in the ring, though the owner's bitmap still records them.
  m_head = m_tail;
  m_ring[m_head] = {0, chunk};
  m_tail = m_send = Next(m_head);
  m_ring[m_tail] = {0, NextClearAfter(chunk)};
  if (chunk != kNoChunk) m_owner->SendChunk(chunk);
}

}  // namespace peerway
