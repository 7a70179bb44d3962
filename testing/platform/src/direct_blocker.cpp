#include "direct_blocker.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

namespace platform_service {

namespace {

constexpr WORD kHandshakeRequest = 1;
constexpr WORD kHandshakeReply = 2;
constexpr WORD kConnectorNotice = 10;
constexpr BYTE kProtocolExtensionTag = 2;
constexpr BYTE kConnectorContextTag = 1;
constexpr qsizetype kExtensionRecordsAt = 20;
constexpr qsizetype kAddressSize = 4;
constexpr qsizetype kListenInfoSize = 6;

WORD WordAt(const QByteArray& bytes, qsizetype at) { return WORD(BYTE(bytes[at]) << 8 | BYTE(bytes[at + 1])); }

// Where a field list's context data lies in a body: its start and length.
struct Span {
  qsizetype at = 0;
  qsizetype size = 0;
};

// Walks the fields before the context data: each entry a fixed size, or a counted buffer
// (negative: -1 a 1-byte count, -2 a 2-byte count).
std::optional<Span> ContextData(const QByteArray& body, std::initializer_list<int> before) {
  qsizetype at = 0;
  auto buffer = [&](int countWidth) -> std::optional<Span> {
    if (at + countWidth > body.size()) return std::nullopt;
    const qsizetype size = countWidth == 1 ? BYTE(body[at]) : WordAt(body, at);
    at += countWidth;
    if (at + size > body.size()) return std::nullopt;
    const Span span{at, size};
    at += size;
    return span;
  };
  for (const int field : before) {
    if (field >= 0) {
      at += field;
      continue;
    }
    if (!buffer(-field)) return std::nullopt;
  }
  if (at > body.size()) return std::nullopt;
  return buffer(2);
}

// A connector context (tag 1, length, sequence, connector kind, listen info length, listen
// info) within `span`: a listen info of an address and a port gets `port`.
void RewriteConnectorContext(QByteArray& body, Span span, WORD port) {
  constexpr qsizetype kHeader = 3 + 6;
  if (span.size < kHeader || BYTE(body[span.at]) != kConnectorContextTag) return;
  const qsizetype infoSize = WordAt(body, span.at + 7);
  if (infoSize < kListenInfoSize || kHeader + infoSize > span.size) return;
  const qsizetype portAt = span.at + kHeader + kAddressSize;
  body[portAt] = char(port >> 8);
  body[portAt + 1] = char(port & 0xFF);
}

// The protocol extension: reserved bytes, then one record per connector kind (kind, 1-byte
// length, the connector's context).
void RewriteProtocolExtension(QByteArray& body, Span span, WORD port) {
  qsizetype at = span.at + kExtensionRecordsAt;
  const qsizetype end = span.at + span.size;
  while (at + 3 <= end) {
    const qsizetype size = BYTE(body[at + 2]);
    at += 3;
    if (at + size > end) return;
    RewriteConnectorContext(body, {at, size}, port);
    at += size;
  }
}

// The handshake's context extensions: records of tag, 2-byte length and bytes.
void RewriteExtensions(QByteArray& body, Span span, WORD port) {
  qsizetype at = span.at;
  const qsizetype end = span.at + span.size;
  while (at + 3 <= end) {
    const BYTE tag = BYTE(body[at]);
    const qsizetype size = WordAt(body, at + 1);
    at += 3;
    if (at + size > end) return;
    if (tag == kProtocolExtensionTag) RewriteProtocolExtension(body, {at, size}, port);
    at += size;
  }
}

}  // namespace

QByteArray WithListenPort(WORD subCommand, const QByteArray& body, WORD port) {
  QByteArray out = body;
  // Application identifier, version, network protocol, session, then the temporary key; the
  // handshake steps add their addresses, channel restriction, network type and sub-command.
  if (subCommand == kHandshakeRequest || subCommand == kHandshakeReply) {
    const int key = subCommand == kHandshakeRequest ? -1 : -2;
    if (const auto span = ContextData(out, {-2, 2, 2, 4, key, 4, 2, 4, 2, 1, 2, 2}))
      RewriteExtensions(out, *span, port);
  } else if (subCommand == kConnectorNotice) {
    if (const auto span = ContextData(out, {-2, 2, 2, 4, -2, 2})) RewriteConnectorContext(out, *span, port);
  }
  return out;
}

DirectBlocker::~DirectBlocker() { closeSockets(); }

bool DirectBlocker::open() {
  // The UDP socket is never read: what reaches it is dropped. The TCP one never listens, so a
  // connect to its port is refused. The system picks the UDP port; another program may hold
  // that number for TCP, so a few numbers are tried.
  constexpr int kAttempts = 20;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    closeSockets();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    m_udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_udp < 0 || ::bind(m_udp, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(m_udp, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      break;
    m_tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_tcp < 0) break;
    if (::bind(m_tcp, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      m_port = ntohs(address.sin_port);
      return true;
    }
  }
  closeSockets();
  return false;
}

void DirectBlocker::closeSockets() {
  for (int* socket : {&m_tcp, &m_udp}) {
    if (*socket >= 0) ::close(*socket);
    *socket = -1;
  }
}

QByteArray DirectBlocker::passOn(WORD subCommand, const QByteArray& body) const {
  return m_blocking ? WithListenPort(subCommand, body, m_port) : body;
}

}  // namespace platform_service
