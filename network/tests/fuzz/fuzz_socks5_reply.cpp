// Feeds arbitrary bytes to the readers of the SOCKS5 request reply and of relayed datagrams.
#include <cstddef>
#include <cstdint>

#include "sock/socks5_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int length = int(size > 20000 ? 20000 : size);
  netsock::socks5::BoundAddress bound;
  (void)netsock::socks5::ParseReply(data, length, bound);
  int payload = 0;
  if (netsock::socks5::ParseUdpDatagram(data, length, bound, payload) && (payload < 0 || payload > length))
    __builtin_trap();
  return 0;
}
