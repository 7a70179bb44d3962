// A fixed byte ring between a producer and a consumer of sound or framed voice. Its operations
// take no lock; users that share a ring between threads hold Lock() around every use.
#pragma once

#include <mutex>
#include <vector>

#include "port/types.h"
#include "port/visibility.h"

namespace audio {

class ZV_TEST_API CSoundRingBuffer {
 public:
  explicit CSoundRingBuffer(DWORD capacity);

  // Copies as much as fits without overwriting unread bytes; the count written.
  DWORD Write(const BYTE* data, DWORD length);
  // Copies up to `length` of the oldest bytes out and zeroes them in the ring; the count read.
  DWORD Read(BYTE* out, DWORD length);
  // Drops up to `length` of the oldest bytes; the count dropped.
  DWORD Skip(DWORD length);
  DWORD Count() const;
  DWORD FreeSpace() const { return m_capacity - Count(); }
  DWORD Capacity() const { return m_capacity; }
  bool IsEmpty() const { return m_empty; }
  bool IsFull() const { return m_full; }
  void Clear();

  std::mutex& Lock() { return m_lock; }

 private:
  // Moves the read position over `length` stored bytes, zeroing them when asked.
  void Consume(DWORD length, BYTE* out);

  std::vector<BYTE> m_buffer;
  DWORD m_capacity;
  DWORD m_read = 0;
  DWORD m_write = 0;
  bool m_empty = true;
  bool m_full = false;
  std::mutex m_lock;
};

}  // namespace audio
