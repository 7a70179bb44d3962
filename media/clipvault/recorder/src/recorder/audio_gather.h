// Gathers the recording's PCM blocks into one buffer of just under 32000 bytes (about a second
// of the sound format) and hands the buffer on before a block would fill it; that block then
// starts the buffer again. A block longer than the buffer is taken in pieces of its size.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "port/types.h"
#include "port/visibility.h"

namespace clipvault {

class ZV_TEST_API AudioGather {
 public:
  static constexpr std::size_t kCapacity = 32000;
  using HandOver = std::function<void(const BYTE* bytes, std::size_t length)>;

  // A zeroed, empty buffer.
  void Allocate();
  // No buffer: what waits is dropped, and nothing is taken until the next Allocate.
  void Free();
  void Add(const BYTE* bytes, std::size_t length, const HandOver& handOver);
  [[nodiscard]] std::size_t Fill() const { return m_fill; }

 private:
  void AddPiece(const BYTE* bytes, std::size_t length, const HandOver& handOver);

  std::vector<BYTE> m_buffer;
  std::size_t m_fill = 0;
};

}  // namespace clipvault
