// A queue of byte chunks, each with a tag, between the thread that appends and the thread that
// takes; every operation holds the queue's lock.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "port/types.h"
#include "port/visibility.h"

namespace audio {

struct AudioChunk {
  std::vector<BYTE> bytes;
  DWORD tag = 0;
};

class ZV_TEST_API ChunkQueue {
 public:
  // Appends a copy; nothing for no bytes.
  void Append(const BYTE* data, int len, DWORD tag);
  std::optional<AudioChunk> TakeFirst();
  // Gathers `frameBytes` from the front: whole chunks while they fit, the one that crosses the
  // end split (its rest stays first); short of bytes, the frame ends in zeros. Nothing when
  // the queue is empty.
  std::optional<std::vector<BYTE>> TakeFrame(std::size_t frameBytes);
  std::size_t Count() const;
  void Clear();

 private:
  mutable std::mutex m_lock;
  std::deque<AudioChunk> m_chunks;
};

}  // namespace audio
