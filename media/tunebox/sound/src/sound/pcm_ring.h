// A fixed circular byte buffer between the PCM queue and the sound device; one thread uses it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tunebox {

class PcmRing {
 public:
  explicit PcmRing(std::size_t capacity) : m_bytes(capacity) {}

  std::size_t size() const { return m_size; }
  std::size_t Room() const { return m_bytes.size() - m_size; }
  // All of it, or nothing when there is no room.
  bool Write(std::span<const std::uint8_t> data);
  // Up to out's size; returns the bytes read.
  std::size_t Read(std::span<std::uint8_t> out);
  void clear() { m_size = m_read = 0; }

 private:
  std::vector<std::uint8_t> m_bytes;
  std::size_t m_read = 0;
  std::size_t m_size = 0;
};

}  // namespace tunebox
