#include <arpa/inet.h>

#include "port/ipv4_endpoint.h"

namespace port {

std::optional<std::uint32_t> ParseIpv4(const QString& text) {
  in_addr address{};
  if (inet_pton(AF_INET, text.toUtf8().constData(), &address) != 1) return std::nullopt;
  return address.s_addr;
}

QString Ipv4Text(std::uint32_t address) {
  in_addr a{};
  a.s_addr = address;
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return QString::fromLatin1(text);
}

}  // namespace port
