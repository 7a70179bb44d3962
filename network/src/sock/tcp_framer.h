// Cuts a received byte stream into packets that carry their own total length: a 16-bit
// (kind 4) or 32-bit (kind 6) field at a fixed offset, big-endian when network order is set.
// Packets are handed out as pointers into the receive buffer, without a copy.
#pragma once

#include <functional>
#include <memory>

#include "port/types.h"
#include "port/visibility.h"

namespace netsock {

class ZV_TEST_API TcpFramer {
 public:
  static constexpr int kInitialCapacity = 10240;

  enum class Result {
    Ok,          // every whole packet delivered; a partial one stays buffered
    BadLength,   // declared length below the header or above the largest packet
    GrowFailed,  // no memory for a packet larger than the buffer
  };

  TcpFramer(int lengthOffset, int lengthKind, int networkOrder);

  // offset + field width for kinds 4 and 6, 0 for any other kind.
  static int HeaderLength(int lengthOffset, int lengthKind);
  // The length field of a packet; false when `size` does not cover it or the kind is unknown.
  static bool ReadPacketLength(const BYTE* data, int size, int lengthOffset, int lengthKind, int networkOrder,
                               DWORD& length);

  int HeaderLength() const { return m_headerLength; }
  bool KnownKind() const { return m_headerLength > 0; }

  // Makes sure the buffer exists; false when it cannot be allocated.
  bool EnsureBuffer();
  BYTE* FreeSpace() { return m_buffer.get() + m_filled; }
  int FreeSize() const { return m_capacity - m_filled; }
  void Commit(int received) { m_filled += received; }
  int Buffered() const { return m_filled; }
  int Capacity() const { return m_capacity; }

  // Delivers every whole packet in order. On BadLength `badLength` holds the declared length
  // and the buffer is left as it was.
  Result Cut(const std::function<void(const BYTE* packet, int length)>& deliver, DWORD& badLength);

 private:
  int m_offset;
  int m_kind;
  int m_networkOrder;
  int m_headerLength;
  std::unique_ptr<BYTE[]> m_buffer;
  int m_capacity = 0;
  int m_filled = 0;
};

}  // namespace netsock
