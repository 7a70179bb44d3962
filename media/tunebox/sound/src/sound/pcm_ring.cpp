/*
 * Copies bytes into and out of the circular storage in at most two runs: one up to its end, one
 * from its start.
 */
#include "sound/pcm_ring.h"

#include <algorithm>
#include <cstring>

namespace tunebox {

bool PcmRing::Write(std::span<const std::uint8_t> data) {
  if (data.size() > Room()) return false;
  // The write position is not stored: with 10 bytes of storage, read position 7 and 5 bytes held,
  // it is 12 % 10 = 2.
  std::size_t at = (m_read + m_size) % m_bytes.size();
  for (std::size_t done = 0; done < data.size();) {
    const std::size_t run = std::min(data.size() - done, m_bytes.size() - at);
    std::memcpy(m_bytes.data() + at, data.data() + done, run);
    done += run;
    at = (at + run) % m_bytes.size();
  }
  m_size += data.size();
  return true;
}

std::size_t PcmRing::Read(std::span<std::uint8_t> out) {
  const std::size_t wanted = std::min(out.size(), m_size);
  for (std::size_t done = 0; done < wanted;) {
    const std::size_t run = std::min(wanted - done, m_bytes.size() - m_read);
    std::memcpy(out.data() + done, m_bytes.data() + m_read, run);
    done += run;
    m_read = (m_read + run) % m_bytes.size();
  }
  m_size -= wanted;
  return wanted;
}

}  // namespace tunebox
