// The SOCKS version 5 messages (RFC 1928, with the user name and password method of
// RFC 1929) as byte strings, and the readers of the proxy's request reply and of relayed
// UDP datagrams. Readers never look past the bytes they are given.
#pragma once

#include <QByteArray>
#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace netsock::socks5 {

inline constexpr BYTE kVersion = 0x05;
inline constexpr BYTE kCmdConnect = 1;
inline constexpr BYTE kCmdBind = 2;
inline constexpr BYTE kCmdUdpAssociate = 3;
inline constexpr BYTE kMethodNone = 0x00;
inline constexpr BYTE kMethodUserPassword = 0x02;
inline constexpr BYTE kAtypIPv4 = 0x01;
inline constexpr BYTE kAtypDomain = 0x03;
// VER, REP, RSV, ATYP, an IPv4 address and a port.
inline constexpr int kReplyLength = 10;
// RSV, FRAG, ATYP, an IPv4 address and a port in front of every relayed datagram.
inline constexpr int kUdpHeaderLength = 10;
// The largest datagram (header included) that goes to or comes from the relay.
inline constexpr int kUdpBufferSize = 8192;

// 05 01 and the one method offered.
ZV_TEST_API QByteArray Greeting(BYTE method);

// 01, ULEN, user name, PLEN, password. Empty when either text exceeds 255 bytes: the
// lengths travel in one octet, and a cut credential would only be refused by the proxy.
ZV_TEST_API QByteArray SubNegotiation(const QByteArray& userName, const QByteArray& password);

// VER, CMD, RSV and the command's address and port. CONNECT names the target as an IPv4
// address when `host` is dotted text, else as a domain name (empty when the name does not
// fit one octet); BIND and UDP ASSOCIATE always send an IPv4 address (`address`, network
// byte order).
ZV_TEST_API QByteArray Request(BYTE command, const QByteArray& host, DWORD address, WORD port);

struct BoundAddress {
  QString address;  // dotted text
  WORD port = 0;    // host order
};

// Checks one request reply. Returns a null text and fills `bound` when it is accepted,
// else the text of the first failed check.
ZV_TEST_API QString ParseReply(const BYTE* data, int length, BoundAddress& bound);

// The UDP request header for a destination (dotted text as an IPv4 address, any other
// text as a domain name); empty when the name does not fit one octet.
ZV_TEST_API QByteArray UdpHeader(const QString& host, WORD port);

// Reads a relayed datagram: false for one of at most kUdpHeaderLength bytes, a fragment,
// a non-zero RSV or an address type other than IPv4. On success `source` holds the address
// and port the relay names and `payload` the offset of the data.
ZV_TEST_API bool ParseUdpDatagram(const BYTE* data, int length, BoundAddress& source, int& payload);

// True when `text` is a dotted IPv4 address; `address` then holds it in network order.
bool IsDottedAddress(const QString& text, DWORD& address);

}  // namespace netsock::socks5
