/*
 * Copies incoming blocks into a deque and moves them out again, each call holding the one mutex
 * for its whole length. A reader that uses only part of a block gives the rest back at the front,
 * so byte order is kept.
 */
#include "player/data_queue.h"

namespace tunebox {

bool DataQueue::Push(std::span<const std::uint8_t> block) {
  const std::lock_guard guard(m_lock);
  if (m_blocks.size() > kMaxWaiting) return false;
  m_blocks.emplace_back(block.begin(), block.end());
  return true;
}

std::optional<std::vector<std::uint8_t>> DataQueue::PopFront() {
  const std::lock_guard guard(m_lock);
  if (m_blocks.empty()) return std::nullopt;
  std::vector<std::uint8_t> block = std::move(m_blocks.front());
  m_blocks.pop_front();
  return block;
}

void DataQueue::PushFront(std::vector<std::uint8_t> block) {
  const std::lock_guard guard(m_lock);
  m_blocks.push_front(std::move(block));
}

void DataQueue::clear() {
  const std::lock_guard guard(m_lock);
  m_blocks.clear();
}

std::size_t DataQueue::size() const {
  const std::lock_guard guard(m_lock);
  return m_blocks.size();
}

}  // namespace tunebox
