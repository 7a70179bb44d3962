// Feeds arbitrary bytes, in arbitrary pieces, to the packet cutter of framed TCP streams.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "sock/tcp_framer.h"

// The first three bytes choose the framer's settings, the rest is the stream. Bytes 0x0B, 0x03,
// 0x00 give offset 3, kind 6, network order 1 and pieces of one byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int offset = data[0] % 8;
  const int kind = (data[1] & 1) ? 6 : 4;
  const int networkOrder = (data[1] >> 1) & 1;
  const int piece = 1 + data[2];
  data += 3;
  size -= 3;
  netsock::TcpFramer framer(offset, kind, networkOrder);
  if (!framer.EnsureBuffer()) return 0;
  size_t pos = 0;
  while (pos < size) {
    // The free space caps each piece, so the copy stays inside the framer's buffer; a full buffer
    // ends the run.
    const int n = int(std::min<size_t>({size - pos, size_t(piece), size_t(framer.FreeSize())}));
    if (n <= 0) break;
    std::memcpy(framer.FreeSpace(), data + pos, size_t(n));
    framer.Commit(n);
    pos += size_t(n);
    DWORD bad = 0;
    // Reading both ends of a cut packet lets a sanitizer notice a wrong extent, and volatile keeps
    // those reads from being dropped.
    volatile int sum = 0;
    if (framer.Cut([&](const BYTE* p, int length) { sum = sum + p[0] + p[length - 1]; }, bad) !=
        netsock::TcpFramer::Result::Ok)
      break;
  }
  return 0;
}
