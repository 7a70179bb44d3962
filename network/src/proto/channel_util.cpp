/*
 * Answers GetChannelInfo and works out addresses: the resolver's cached one for a server name, and
 * the local one that traffic to the server leaves from. A result of SourceAddressToward suits
 * KeepServerFacingAddress, which ignores the empty text of a failed probe.
 */
#include "channel_util.h"

#include "common/platform_core.h"
#include "interfaces/host_resolver.h"
#include "network/net_helper.h"
#include "port/ipv4_endpoint.h"
#include "port/socket.h"
#include "shared/buffer.h"

namespace ChannelUtil {

HRESULT ChannelInfo(LONG kindValue, const QString& address, WORD portValue, LONG* kind, BSTR* addressOut, WORD* port) {
  if (!kind || !addressOut || !port) return E_INVALIDARG;
  *kind = kindValue;
  *addressOut = ToBstr(address);
  *port = portValue;
  return S_OK;
}

bool CachedAddress(const QString& host, QString& address) {
  address.clear();
  ComPtr<IIMPlatformCore> core;
  if (!PlatformCore::GetCore(core.Put()) || !core) return false;
  ComPtr<IHostResolver> resolver;
  if (FAILED(core->GetService(resolver.Put())) || !resolver) return false;
  CBuffer name;
  name = reinterpret_cast<const char16_t*>(host.utf16());
  ComPtr<IBuffer> cached;
  if (SUCCEEDED(resolver->GetCachedAddress(name.GetBuffer(), cached.Put())) && cached) {
    CBuffer text;
    text = cached.get();
    // GetSize counts bytes and fromUtf16 wants 16-bit units, so 20 bytes give 10.
    address = QString::fromUtf16(reinterpret_cast<const char16_t*>(text.GetData()), qsizetype(text.GetSize() / 2));
  }
  // Also true when nothing is cached; the caller tells a miss by the address, cleared on entry.
  return true;
}

void KeepServerFacingAddress(const QString& address) {
  const auto parsed = port::ParseIpv4(address);
  if (parsed && *parsed != port::Ipv4Endpoint::kAnyAddress) UtilNetWorkHelper::SetDefaultLocalIP(address);
}

QString SourceAddressToward(const QString& host, WORD portNumber) {
  // Names are not resolved here: anything but a dotted address gives an empty answer.
  const auto destination = port::ParseIpv4(host);
  if (!destination) return {};
  int error = 0;
  // Connecting a datagram socket sends nothing; it only chooses the route and its source.
  port::Socket probe = port::Socket::Open(port::SocketKind::kDatagram, error);
  port::Ipv4Endpoint local;
  if (!probe.IsOpen() || probe.Connect({*destination, portNumber}) != 0 || probe.LocalEndpoint(local) != 0) return {};
  return port::Ipv4Text(local.address);
}

}  // namespace ChannelUtil
