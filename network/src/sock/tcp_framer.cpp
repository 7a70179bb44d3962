/*
 * Slices a received byte stream into packets using the length each one declares. The caller runs
 * EnsureBuffer, receives into FreeSpace, reports the count with Commit and then calls Cut, which
 * hands out whole packets and leaves an unfinished one at the front. These steps share one buffer
 * and fill count without locking, so callers must serialise them. The static length helpers let a
 * sender check packets by the same rules.
 */
#include "tcp_framer.h"

#include <cstring>
#include <new>

#include "network/socket_base.h"

namespace netsock {

TcpFramer::TcpFramer(int lengthOffset, int lengthKind, int networkOrder)
    : m_offset(lengthOffset),
      m_kind(lengthKind),
      m_networkOrder(networkOrder),
      m_headerLength(HeaderLength(lengthOffset, lengthKind)) {}

// Zero doubles as "cannot be framed", so a negative offset is treated like an unknown kind.
int TcpFramer::HeaderLength(int lengthOffset, int lengthKind) {
  if (lengthOffset < 0) return 0;
  if (lengthKind == 4) return lengthOffset + 2;
  if (lengthKind == 6) return lengthOffset + 4;
  return 0;
}

bool TcpFramer::ReadPacketLength(const BYTE* data, int size, int lengthOffset, int lengthKind, int networkOrder,
                                 DWORD& length) {
  const int header = HeaderLength(lengthOffset, lengthKind);
  if (header == 0 || size < header) return false;
  const BYTE* p = data + lengthOffset;
  if (lengthKind == 4) {
    // Bytes 01 2C give 300 in network order and 11265 otherwise.
    length = networkOrder ? (DWORD(p[0]) << 8 | p[1]) : (DWORD(p[1]) << 8 | p[0]);
  } else {
    length = networkOrder ? (DWORD(p[0]) << 24 | DWORD(p[1]) << 16 | DWORD(p[2]) << 8 | p[3])
                          : (DWORD(p[3]) << 24 | DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0]);
  }
  return true;
}

bool TcpFramer::EnsureBuffer() {
  if (m_buffer) return true;
  m_buffer.reset(new (std::nothrow) BYTE[kInitialCapacity]);
  if (!m_buffer) return false;
  m_capacity = kInitialCapacity;
  m_filled = 0;
  return true;
}

// With a 2-byte header and 25 bytes buffered, holding packets of 10 and 10 and the start of a
// third, two are delivered and the last 5 bytes move to the front.
TcpFramer::Result TcpFramer::Cut(const std::function<void(const BYTE*, int)>& deliver, DWORD& badLength) {
  if (!m_buffer) return Result::Ok;
  int consumed = 0;
  auto keepRest = [&] {
    const int rest = m_filled - consumed;
    if (consumed > 0 && rest > 0) std::memmove(m_buffer.get(), m_buffer.get() + consumed, size_t(rest));
    m_filled = rest;
  };
  if (!KnownKind()) {
    // Nothing can be cut: a full buffer would stall the stream, so it counts as a bad length.
    if (m_filled >= m_capacity) {
      badLength = 0;
      return Result::BadLength;
    }
    return Result::Ok;
  }
  while (m_filled - consumed >= m_headerLength) {
    const BYTE* packet = m_buffer.get() + consumed;
    DWORD length = 0;
    ReadPacketLength(packet, m_filled - consumed, m_offset, m_kind, m_networkOrder, length);
    // The lower bound guarantees progress: a length of 0 would keep the loop on the same packet.
    // The upper bound limits how far the buffer can grow.
    if (length < DWORD(m_headerLength) || length > DWORD(MAX_TCP_PACKAGE_SIZE)) {
      keepRest();
      badLength = length;
      return Result::BadLength;
    }
    const int rest = m_filled - consumed;
    if (int(length) <= rest) {
      deliver(packet, int(length));
      consumed += int(length);
      if (consumed == m_filled) {
        m_filled = 0;
        return Result::Ok;
      }
      continue;
    }
    if (int(length) > m_capacity) {
      // A declared 20000 gives 21024 bytes, and the partial packet is copied to the start.
      const int capacity = int(length) + 1024;
      std::unique_ptr<BYTE[]> bigger(new (std::nothrow) BYTE[size_t(capacity)]);
      if (!bigger) {
        keepRest();
        badLength = length;
        return Result::GrowFailed;
      }
      std::memcpy(bigger.get(), packet, size_t(rest));
      m_buffer = std::move(bigger);
      m_capacity = capacity;
      m_filled = rest;
      return Result::Ok;
    }
    keepRest();
    return Result::Ok;
  }
  keepRest();
  return Result::Ok;
}

}  // namespace netsock
