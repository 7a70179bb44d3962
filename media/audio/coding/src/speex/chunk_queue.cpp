/*
 * Turns blocks of whatever length arrive into the pieces a consumer asks for: whole tagged chunks,
 * or frames of a chosen size that ignore chunk borders and tags. Nothing here waits for data; an
 * empty queue answers at once, and the consumer decides how to pause.
 */
#include "speex/chunk_queue.h"

#include <algorithm>

namespace audio {

void ChunkQueue::Append(const BYTE* data, int len, DWORD tag) {
  if (!data || len <= 0) return;
  // The copy is made before the lock is taken, so allocating it does not hold up the other thread.
  AudioChunk chunk{std::vector<BYTE>(data, data + len), tag};
  const std::lock_guard guard(m_lock);
  m_chunks.push_back(std::move(chunk));
}

std::optional<AudioChunk> ChunkQueue::TakeFirst() {
  const std::lock_guard guard(m_lock);
  if (m_chunks.empty()) return std::nullopt;
  AudioChunk first = std::move(m_chunks.front());
  m_chunks.pop_front();
  return first;
}

std::optional<std::vector<BYTE>> ChunkQueue::TakeFrame(std::size_t frameBytes) {
  const std::lock_guard guard(m_lock);
  if (m_chunks.empty()) return std::nullopt;
  std::vector<BYTE> frame(frameBytes, 0);
  std::size_t filled = 0;
  while (filled < frameBytes && !m_chunks.empty()) {
    std::vector<BYTE>& first = m_chunks.front().bytes;
    const std::size_t taken = std::min(frameBytes - filled, first.size());
    std::copy_n(first.begin(), taken, frame.begin() + std::ptrdiff_t(filled));
    filled += taken;
    // With chunks of 100 and 300 bytes and a 320-byte frame, the first is popped and the second
    // gives 220, leaving 80 at the front under its own tag.
    if (taken == first.size())
      m_chunks.pop_front();
    else
      first.erase(first.begin(), first.begin() + std::ptrdiff_t(taken));
  }
  return frame;
}

std::size_t ChunkQueue::Count() const {
  const std::lock_guard guard(m_lock);
  return m_chunks.size();
}

void ChunkQueue::Clear() {
  const std::lock_guard guard(m_lock);
  m_chunks.clear();
}

}  // namespace audio
