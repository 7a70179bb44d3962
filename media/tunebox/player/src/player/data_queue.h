// The MP3 data waiting for the decoder: owned blocks, first in first out, at most 21 (a block
// pushed while more than 20 wait is dropped). Any thread.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "port/visibility.h"

namespace tunebox {

class ZV_TEST_API DataQueue {
 public:
  static constexpr std::size_t kMaxWaiting = 20;

  // False when the block was dropped.
  bool Push(std::span<const std::uint8_t> block);
  std::optional<std::vector<std::uint8_t>> PopFront();
  void PushFront(std::vector<std::uint8_t> block);
  void clear();
  std::size_t size() const;

 private:
  mutable std::mutex m_lock;
  std::deque<std::vector<std::uint8_t>> m_blocks;
};

}  // namespace tunebox
