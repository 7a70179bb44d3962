// The outgoing side of the voice: encoded frames wait in a queue until a packing pass frames
// them into records in the outgoing ring, from which the sender takes chunks. The queue is
// guarded for the encoding thread that fills it; the ring belongs to the sending thread.
#pragma once

#include <deque>
#include <mutex>

#include <QByteArray>

#include "port/types.h"
#include "port/visibility.h"
#include "ring/sound_ring_buffer.h"

namespace audio {

class ZV_TEST_API CFramePacker {
 public:
  static constexpr DWORD kRingSize = 2097152;
  static constexpr DWORD kChunkBytes = 2048;
  static constexpr int kFrameQuota = 25;
  // More frames than this still waiting after a pass are all dropped.
  static constexpr std::size_t kMaxWaitingFrames = 8;

  explicit CFramePacker(DWORD ringSize = kRingSize) : m_ring(ringSize) {}

  // Any thread: queues a copy of the frame.
  void Queue(const BYTE* frame, DWORD length);
  // One packing pass: up to 25 frames, plus what the previous pass left of its quota, as records
  // into the ring; the number of frames packed.
  int Pack();
  // Up to kChunkBytes of framed records; empty when the ring is.
  QByteArray TakeChunk();
  // Empties the queue and the ring and forgets the carry-over.
  void Clear();

  std::size_t Waiting();
  DWORD Framed() const { return m_ring.Count(); }

 private:
  std::mutex m_lock;
  std::deque<QByteArray> m_frames;
  CSoundRingBuffer m_ring;
  int m_carryOver = 0;
  bool m_carrying = false;
};

}  // namespace audio
