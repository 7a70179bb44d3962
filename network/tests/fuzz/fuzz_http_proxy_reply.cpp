// Feeds arbitrary bytes to the readers of the HTTP proxy's reply: header end, status code,
// content length, the NTLM challenge and its decoded message.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "sock/http_proxy_codec.h"
#include "sock/ntlm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray reply(reinterpret_cast<const char*>(data), qsizetype(size > 8192 ? 8192 : size));
  using namespace netsock::httpproxy;
  const int end = HeaderEnd(reply);
  if (end > reply.size()) __builtin_trap();
  (void)ReplyCode(reply);
  (void)ContentLength(reply);
  netsock::ntlm::Challenge challenge;
  (void)netsock::ntlm::ParseChallenge(Base64Decode(NtlmChallenge(reply)), challenge);
  // The reply itself as a challenge message, so that the message reader sees raw bytes too.
  (void)netsock::ntlm::ParseChallenge(reply, challenge);
  return 0;
}
