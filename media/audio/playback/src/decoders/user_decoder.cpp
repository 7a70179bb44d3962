/*
 * Hands one speaker's frames to the codec and queues the PCM that comes back. The decode thread
 * fills the queue while the mixer looks and pulls, all under m_lock.
 */
#include "decoders/user_decoder.h"

#include <cstring>

namespace audio {

CUserDecoder::CUserDecoder(DWORD uin) : m_uin(uin), m_codec(this, uin) { m_codec.StartDecodeThread(); }

CUserDecoder::~CUserDecoder() { m_codec.StopDecodeThread(); }

void CUserDecoder::AddFrame(const BYTE* frame, int len) { m_codec.AddDecodeData(frame, len, m_uin); }

void CUserDecoder::OnDecodedFrame(const BYTE* pcm, int len, DWORD) {
  if (len <= 0) return;
  const std::lock_guard guard(m_lock);
  m_chunks.emplace_back(pcm, pcm + len);
  m_drained = false;
}

CUserDecoder::Look CUserDecoder::LookAtQueue() {
  const std::lock_guard guard(m_lock);
  if (m_drained) return Look::Drained;
  if (m_chunks.empty()) {
    // Empty is reported once; further looks say Drained until OnDecodedFrame adds a chunk.
    m_drained = true;
    return Look::Empty;
  }
  return Look::Waiting;
}

int CUserDecoder::Pull(std::span<BYTE> slot, int limit) {
  const std::lock_guard guard(m_lock);
  std::size_t total = 0;
  while (!m_chunks.empty() && total < std::size_t(limit)) {
    const std::vector<BYTE>& chunk = m_chunks.front();
    // Chunks are never split. With a limit of 3200 and chunks of 320 bytes, ten are pulled.
    if (chunk.size() > slot.size() - total) break;
    std::memcpy(slot.data() + total, chunk.data(), chunk.size());
    total += chunk.size();
    m_chunks.pop_front();
  }
  m_drained = m_chunks.empty();
  return int(total);
}

}  // namespace audio
