/*
 * Picks the local address to publish, trying candidates in order until one is publishable.
 */
#include "helpers/published_address.h"

#include "network/net_helper.h"

namespace peerway {
namespace {
constexpr char16_t kLoopback[] = u"127.0.0.1";
constexpr DWORD kNoAddress = 0xFFFFFFFFu;
}  // namespace

bool IsPublishableAddress(DWORD address) { return address != 0 && address != kNoAddress; }

QString PublishedLocalAddress(DWORD& address) {
  const QString local = UtilNetWorkHelper::GetLocalIP(&address, 0);
  if (IsPublishableAddress(address)) return local;
  for (const QString& fallback : {UtilNetWorkHelper::GetDefaultLocalIP(), QString::fromUtf16(kLoopback)}) {
    // Text and number are converted from the same candidate, so they match on return. If every
    // candidate fails, the text is empty.
    address = UtilNetWorkHelper::StringToIP(fallback);
    if (IsPublishableAddress(address)) return fallback;
  }
  return {};
}

}  // namespace peerway
