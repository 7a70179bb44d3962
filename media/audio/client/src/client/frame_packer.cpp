/*
 * Turns queued voice frames into records and hands the resulting byte stream out in pieces that
 * ignore record boundaries. Queue and Pack meet in the deque under the lock; Pack and TakeChunk
 * meet in the ring, which TakeChunk reads without taking the lock. Quota left unused by one pass
 * can be spent in the next one and then lapses.
 */
#include "client/frame_packer.h"

#include "records/voice_record.h"

namespace audio {

void CFramePacker::Queue(const BYTE* frame, DWORD length) {
  std::lock_guard lock(m_lock);
  m_frames.emplace_back(reinterpret_cast<const char*>(frame), frame ? int(length) : 0);
}

int CFramePacker::Pack() {
  std::lock_guard lock(m_lock);
  // An idle pass followed by a busy one gives 25 + 25 = 50 here.
  const int quota = kFrameQuota + (m_carrying ? m_carryOver : 0);
  int packed = 0;
  while (!m_frames.empty() && packed < quota) {
    const QByteArray& frame = m_frames.front();
    // An empty frame is used up and ends the pass; the frames behind it wait for the next one.
    if (frame.isEmpty()) {
      m_frames.pop_front();
      break;
    }
    const QByteArray record = MakeVoiceRecord(reinterpret_cast<const BYTE*>(frame.constData()), DWORD(frame.size()));
    if (record.isEmpty()) {  // too long for a record: never sendable
      m_frames.pop_front();
      continue;
    }
    // The frame stays at the front, and a later pass builds its record again.
    if (m_ring.FreeSpace() < DWORD(record.size())) break;
    (void)m_ring.Write(reinterpret_cast<const BYTE*>(record.constData()), DWORD(record.size()));
    m_frames.pop_front();
    ++packed;
  }
  // A pass that had a carry-over leaves none itself, so the quota cannot grow beyond 50.
  if (packed < quota && !m_carrying) {
    m_carrying = true;
    m_carryOver = quota - packed;
  } else {
    m_carrying = false;
    m_carryOver = 0;
  }
  if (m_frames.size() > kMaxWaitingFrames) m_frames.clear();
  return packed;
}

QByteArray CFramePacker::TakeChunk() {
  QByteArray chunk(int(std::min(kChunkBytes, m_ring.Count())), '\0');
  chunk.resize(int(m_ring.Read(reinterpret_cast<BYTE*>(chunk.data()), DWORD(chunk.size()))));
  return chunk;
}

void CFramePacker::Clear() {
  std::lock_guard lock(m_lock);
  m_frames.clear();
  m_ring.Clear();
  m_carryOver = 0;
  m_carrying = false;
}

std::size_t CFramePacker::Waiting() {
  std::lock_guard lock(m_lock);
  return m_frames.size();
}

}  // namespace audio
