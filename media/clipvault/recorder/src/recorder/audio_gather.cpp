/*
 * Joins small PCM blocks into larger ones for a callback. Allocate must come before Add, which
 * ignores blocks while there is no buffer.
 */
#include "recorder/audio_gather.h"

#include <algorithm>
#include <cstring>

namespace clipvault {

void AudioGather::Allocate() {
  m_buffer.assign(kCapacity, 0);
  m_fill = 0;
}

void AudioGather::Free() {
  m_buffer = {};
  m_fill = 0;
}

void AudioGather::Add(const BYTE* bytes, std::size_t length, const HandOver& handOver) {
  if (m_buffer.empty() || !bytes) return;
  for (std::size_t done = 0; done < length;) {
    const std::size_t piece = std::min(length - done, kCapacity);
    AddPiece(bytes + done, piece, handOver);
    done += piece;
  }
}

void AudioGather::AddPiece(const BYTE* bytes, std::size_t length, const HandOver& handOver) {
  // Strictly less, so the buffer is handed on early: with 20000 waiting, 11999 more are appended,
  // but 12000 more send the 20000 on and start the buffer again.
  if (m_fill + length < kCapacity) {
    std::memcpy(m_buffer.data() + m_fill, bytes, length);
  } else {
    if (m_fill > 0) handOver(m_buffer.data(), m_fill);
    m_fill = 0;
    std::memcpy(m_buffer.data(), bytes, length);
  }
  m_fill += length;
}

}  // namespace clipvault
