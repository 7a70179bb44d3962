/*
 * Builds the messages a client sends to a SOCKS5 proxy and reads the proxy's request reply and the
 * headers of relayed datagrams. Ports are written high byte first, while IPv4 addresses are
 * already in network order and are copied byte for byte. A text too long for its one-byte length
 * makes a builder return an empty array, which the caller must treat as failure. The readers check
 * the length before they touch a byte and take only IPv4 addresses, which keeps the address and
 * port at fixed offsets.
 */
#include "socks5_codec.h"

#include <cstring>

#include "network/net_helper.h"

using namespace Qt::StringLiterals;

namespace netsock::socks5 {

namespace {

void AppendAddress(QByteArray& out, DWORD address) {
  // The DWORD is in network order: its bytes in memory are the address's bytes in order.
  out.append(reinterpret_cast<const char*>(&address), 4);
}

// Port 1080 is 0x0438 and goes out as 04 38; ReadPort turns these bytes back into 1080.
void AppendPort(QByteArray& out, WORD port) {
  out.append(char(port >> 8));
  out.append(char(port & 0xFF));
}

DWORD ReadAddress(const BYTE* at) {
  DWORD address = 0;
  std::memcpy(&address, at, 4);
  return address;
}

WORD ReadPort(const BYTE* at) { return WORD((at[0] << 8) | at[1]); }

bool AppendDomain(QByteArray& out, const QByteArray& name) {
  // Checked before the first append, so a refused name leaves `out` unchanged.
  if (name.size() > 255) return false;
  out.append(char(kAtypDomain));
  out.append(char(name.size()));
  out.append(name);
  return true;
}

}  // namespace

bool IsDottedAddress(const QString& text, DWORD& address) {
  // `address` is overwritten even when the result is false, so callers pass a scratch variable.
  address = UtilNetWorkHelper::StringToIP(text);
  // INADDR_NONE is also the broadcast address, which is dotted text of its own.
  return address != 0xFFFFFFFFu || text == u"255.255.255.255"_s;
}

QByteArray Greeting(BYTE method) {
  QByteArray out;
  out.append(char(kVersion));
  out.append(char(1));
  out.append(char(method));
  return out;
}

// User name "ab" with password "xyz" gives 01 02 61 62 03 78 79 7A.
QByteArray SubNegotiation(const QByteArray& userName, const QByteArray& password) {
  if (userName.size() > 255 || password.size() > 255) return {};
  QByteArray out;
  out.append(char(0x01));
  out.append(char(userName.size()));
  out.append(userName);
  out.append(char(password.size()));
  out.append(password);
  return out;
}

QByteArray Request(BYTE command, const QByteArray& host, DWORD address, WORD port) {
  QByteArray out;
  out.append(char(kVersion));
  out.append(char(command));
  out.append(char(0x00));
  // CONNECT uses `host` and ignores `address`; the other commands do the reverse. CONNECT to the
  // name "host" at port 443 gives 05 01 00 03 04 68 6F 73 74 01 BB.
  if (command == kCmdConnect) {
    DWORD dotted = 0;
    if (IsDottedAddress(QString::fromUtf8(host), dotted)) {
      out.append(char(kAtypIPv4));
      AppendAddress(out, dotted);
    } else if (!AppendDomain(out, host)) {
      return {};
    }
    AppendPort(out, port);
  } else {
    out.append(char(kAtypIPv4));
    AppendAddress(out, address);
    // BIND sends port 0 whatever the caller passed.
    AppendPort(out, command == kCmdBind ? WORD(0) : port);
  }
  return out;
}

// `bound` is written only after the last check, so a refused reply leaves it as it was.
QString ParseReply(const BYTE* data, int length, BoundAddress& bound) {
  if (!data || length < kReplyLength) return u"ExtractRequestReply fail! (buf_len<1+1+1+1+4+2)"_s;
  if (data[0] != kVersion) return u"ExtractRequestReply fail! VER!=0x05) "_s;
  if (data[1] != 0x00) return u"ExtractRequestReply fail! REP!=0x00"_s;
  if (data[2] != 0x00) return u"ExtractRequestReply fail! RSV!=0x00"_s;
  if (data[3] != kAtypIPv4) return u"ExtractRequestReply fail! ATYP!=0x00"_s;
  bound.address = UtilNetWorkHelper::IPToString(ReadAddress(data + 4));
  bound.port = ReadPort(data + 8);
  return {};
}

QByteArray UdpHeader(const QString& host, WORD port) {
  // With an IPv4 address the header is 3 + 1 + 4 + 2 = 10 bytes; a four-letter name makes it 3 + 1
  // + 1 + 4 + 2 = 11.
  QByteArray out(3, '\0');  // RSV 0000, FRAG 00
  DWORD dotted = 0;
  if (IsDottedAddress(host, dotted)) {
    out.append(char(kAtypIPv4));
    AppendAddress(out, dotted);
  } else if (!AppendDomain(out, host.toUtf8())) {
    return {};
  }
  AppendPort(out, port);
  return out;
}

bool ParseUdpDatagram(const BYTE* data, int length, BoundAddress& source, int& payload) {
  // A datagram of exactly 10 bytes is all header and is refused; one of 11 carries a single data
  // byte at offset 10.
  if (!data || length <= kUdpHeaderLength) return false;
  if (data[0] != 0 || data[1] != 0 || data[2] != 0 || data[3] != kAtypIPv4) return false;
  source.address = UtilNetWorkHelper::IPToString(ReadAddress(data + 4));
  source.port = ReadPort(data + 8);
  payload = kUdpHeaderLength;
  return true;
}

}  // namespace netsock::socks5
