/*
 * Builds the CONNECT requests for an HTTP proxy and picks values out of its replies. The request
 * builders share one request line and one closing header block and differ in the authorization
 * placed between them; Basic credentials are encoded here, while an NTLM token arrives ready-made.
 * The readers work on whatever text they are given and report missing or malformed values through
 * their return value.
 */
#include "http_proxy_codec.h"

namespace netsock::httpproxy {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int AlphabetIndex(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool IsDelimiter(char c) { return c == '\r' || c == '\n' || c == ' '; }

QByteArray ConnectLine(const QByteArray& host, int port) {
  return "CONNECT " + host + ':' + QByteArray::number(port) + " HTTP/1.1\r\n";
}

// Ends with the blank line that closes the header, so it has to come last in a request.
constexpr char kCommonHeaders[] =
    "Accept: */*\r\nContent-Type: text/html\r\nProxy-Connection: Keep-Alive\r\nContent-length: 0\r\n\r\n";

}  // namespace

QByteArray Base64Encode(const QByteArray& data, int options) {
  QByteArray out;
  int lineLength = 0;
  auto put = [&](char c) {
    // The break is written before the 77th character, not after the 76th, so the output never ends
    // in CR LF.
    if (!(options & kNoLineBreaks) && lineLength == 76) {
      out.append("\r\n");
      lineLength = 0;
    }
    out.append(c);
    ++lineLength;
  };
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
  const qsizetype size = data.size();
  for (qsizetype i = 0; i < size; i += 3) {
    const qsizetype left = size - i;
    // Missing bytes count as zero. The single byte "A" (65) gives the indexes 16 and 16, hence
    // "QQ" and, with padding, "QQ==".
    const unsigned v = (unsigned(bytes[i]) << 16) | (left > 1 ? unsigned(bytes[i + 1]) << 8 : 0u) |
                       (left > 2 ? unsigned(bytes[i + 2]) : 0u);
    put(kAlphabet[(v >> 18) & 63]);
    put(kAlphabet[(v >> 12) & 63]);
    if (left > 1) {
      put(kAlphabet[(v >> 6) & 63]);
    } else if (!(options & kNoPadding)) {
      put('=');
    }
    if (left > 2) {
      put(kAlphabet[v & 63]);
    } else if (!(options & kNoPadding)) {
      put('=');
    }
  }
  return out;
}

QByteArray Base64Decode(const QByteArray& text) {
  QByteArray out;
  unsigned group = 0;
  int count = 0;
  for (const char c : text) {
    const int index = AlphabetIndex(c);
    if (index < 0) continue;
    group = (group << 6) | unsigned(index);
    if (++count == 4) {
      out.append(char(group >> 16));
      out.append(char(group >> 8));
      out.append(char(group));
      group = 0;
      count = 0;
    }
  }
  // Two characters hold 12 bits, of which the top 8 count: "QQ" is 1040, and 1040 >> 4 is 65. A
  // single leftover character yields nothing.
  if (count == 2) {
    out.append(char(group >> 4));
  } else if (count == 3) {
    out.append(char(group >> 10));
    out.append(char(group >> 2));
  }
  return out;
}

QByteArray NoAuthRequest(const QByteArray& host, int port) { return ConnectLine(host, port) + kCommonHeaders; }

QByteArray BasicRequest(const QByteArray& host, int port, const QByteArray& userName, const QByteArray& password) {
  // A line break inside the credentials would cut the header line in two.
  const QByteArray credentials = Base64Encode(userName + ':' + password, kNoLineBreaks);
  return ConnectLine(host, port) + "Proxy-Authorization: Basic " + credentials + "\r\n" + kCommonHeaders;
}

QByteArray NtlmRequest(const QByteArray& host, int port, const QByteArray& token) {
  return ConnectLine(host, port) + "Host: " + host + ':' + QByteArray::number(port) + "\r\nProxy-Authorization: NTLM " +
         token + "\r\n" + kCommonHeaders;
}

int HeaderEnd(const QByteArray& reply) {
  const qsizetype at = reply.indexOf("\r\n\r\n");
  // The 4 steps over the marker itself: "HTTP/1.1 200 OK" followed by the blank line gives 15 + 4
  // = 19.
  return at < 0 ? -1 : int(at + 4);
}

int ReplyCode(const QByteArray& reply) {
  const qsizetype space = reply.indexOf(' ');
  if (space < 0) return -1;
  qint64 code = 0;
  qsizetype i = space + 1;
  const qsizetype start = i;
  for (; i < reply.size() && !IsDelimiter(reply[i]); ++i) {
    const char c = reply[i];
    // Tested before the digit is added, so the code stays at 999999 or below and fits an int.
    if (c < '0' || c > '9' || code > 99999) return -1;
    code = code * 10 + (c - '0');
  }
  return i == start ? -1 : int(code);
}

qint64 ContentLength(const QByteArray& header) {
  const QByteArray lower = header.toLower();
  // The leading CR LF ties the match to the start of a line, so "X-Content-Length:" is not taken
  // for it.
  const qsizetype at = lower.indexOf("\r\ncontent-length:");
  if (at < 0) return 0;
  // 17 is the length of the searched text: CR LF, 14 letters and hyphen, and the colon.
  qsizetype i = at + 17;
  while (i < header.size() && (header[i] == ' ' || header[i] == '\t')) ++i;
  qint64 length = 0;
  const qsizetype start = i;
  for (; i < header.size() && header[i] >= '0' && header[i] <= '9'; ++i) {
    // Stops before the multiplication could overflow; the length stays far below the 64-bit limit.
    if (length > (qint64(1) << 40)) return -1;
    length = length * 10 + (header[i] - '0');
  }
  return i == start ? -1 : length;
}

QByteArray NtlmChallenge(const QByteArray& reply) {
  // Matched with exact case, unlike the length header. The trailing space means that an offer of
  // NTLM without a token does not match.
  static const QByteArray marker("Proxy-Authenticate: NTLM ");
  const qsizetype at = reply.indexOf(marker);
  if (at < 0) return {};
  const qsizetype start = at + marker.size();
  for (qsizetype i = start; i < reply.size(); ++i)
    if (IsDelimiter(reply[i])) return reply.mid(start, i - start);
  return {};
}

}  // namespace netsock::httpproxy
