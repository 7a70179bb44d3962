// An IPv4 address and port as the socket layer passes them around, and the conversions
// between an address and its dotted text. The address is a 32-bit word in network byte order
// (the first number of the dotted text in the lowest-addressed byte); the port a plain number.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "port/visibility.h"

namespace port {

struct ZV_API Ipv4Endpoint {
  static constexpr std::uint32_t kAnyAddress = 0;
  static constexpr std::uint32_t kBroadcastAddress = 0xFFFFFFFFu;

  std::uint32_t address = kAnyAddress;
  std::uint16_t port = 0;

  bool operator==(const Ipv4Endpoint&) const = default;
};

// The address of a dotted text of four numbers 0-255 ("127.0.0.1"); nothing for any other
// text, host names and the shortened forms ("127.1") included.
ZV_API std::optional<std::uint32_t> ParseIpv4(const QString& text);
// The dotted text of an address.
ZV_API QString Ipv4Text(std::uint32_t address);

}  // namespace port
