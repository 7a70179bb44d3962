/*
 * Keeps bytes in a fixed circular buffer and hands back the oldest first. Equal read and write
 * positions mean either empty or full, so two flags tell these apart and each non-empty transfer
 * updates them. Read and Skip clamp their length to Count() before both go through Consume.
 */
#include "ring/sound_ring_buffer.h"

#include <algorithm>
#include <cstring>

namespace audio {

CSoundRingBuffer::CSoundRingBuffer(DWORD capacity) : m_buffer(capacity, 0), m_capacity(capacity) {}

DWORD CSoundRingBuffer::Count() const {
  if (m_empty) return 0;
  if (m_full) return m_capacity;
  // Adding the capacity first keeps the unsigned subtraction from wrapping: with capacity 10,
  // write 2 and read 6, (2 + 10 - 6) % 10 = 6.
  return (m_write + m_capacity - m_read) % m_capacity;
}

DWORD CSoundRingBuffer::Write(const BYTE* data, DWORD length) {
  const DWORD total = std::min(length, FreeSpace());
  DWORD written = 0;
  while (written < total) {
    const DWORD piece = std::min(total - written, m_capacity - m_write);
    std::memcpy(m_buffer.data() + m_write, data + written, piece);
    m_write = (m_write + piece) % m_capacity;
    written += piece;
  }
  if (total > 0) {
    m_empty = false;
    // Bytes were just added, so meeting the read position can only mean full.
    m_full = m_write == m_read;
  }
  return total;
}

void CSoundRingBuffer::Consume(DWORD length, BYTE* out) {
  DWORD done = 0;
  // Takes at most two passes: up to the buffer's end, then from its start.
  while (done < length) {
    const DWORD piece = std::min(length - done, m_capacity - m_read);
    if (out) std::memcpy(out + done, m_buffer.data() + m_read, piece);
    std::memset(m_buffer.data() + m_read, 0, piece);
    m_read = (m_read + piece) % m_capacity;
    done += piece;
  }
  if (length > 0) {
    m_full = false;
    m_empty = m_read == m_write;
  }
}

DWORD CSoundRingBuffer::Read(BYTE* out, DWORD length) {
  const DWORD total = std::min(length, Count());
  Consume(total, out);
  return total;
}

DWORD CSoundRingBuffer::Skip(DWORD length) {
  const DWORD total = std::min(length, Count());
  Consume(total, nullptr);
  return total;
}

void CSoundRingBuffer::Clear() {
  std::fill(m_buffer.begin(), m_buffer.end(), BYTE(0));
  m_read = m_write = 0;
  m_empty = true;
  m_full = false;
}

}  // namespace audio
