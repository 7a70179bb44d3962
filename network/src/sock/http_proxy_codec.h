// Texts of the HTTP CONNECT tunnel: base64, the CONNECT requests, and the readers of the
// proxy's reply (header end, status code, content length, NTLM challenge). Readers never
// look past the bytes they are given.
#pragma once

#include <QByteArray>

#include "port/visibility.h"

namespace netsock::httpproxy {

// Encoder options: kNoPadding leaves out "=", kNoLineBreaks the CR LF after every 76
// characters.
inline constexpr int kNoPadding = 1;
inline constexpr int kNoLineBreaks = 2;

ZV_TEST_API QByteArray Base64Encode(const QByteArray& data, int options);
// Skips every character outside the alphabet ("=" included); a last group of two or three
// characters gives one or two bytes.
ZV_TEST_API QByteArray Base64Decode(const QByteArray& text);

ZV_TEST_API QByteArray NoAuthRequest(const QByteArray& host, int port);
QByteArray BasicRequest(const QByteArray& host, int port, const QByteArray& userName, const QByteArray& password);
QByteArray NtlmRequest(const QByteArray& host, int port, const QByteArray& token);

// The offset just past the blank line that ends the reply's header, or -1 when it has not
// arrived yet.
ZV_TEST_API int HeaderEnd(const QByteArray& reply);
// The decimal number after the first space, read up to the next CR, LF or space; -1 when
// there is none.
ZV_TEST_API int ReplyCode(const QByteArray& reply);
// The header's Content-Length (0 when absent, -1 when malformed).
ZV_TEST_API qint64 ContentLength(const QByteArray& header);
// The base64 token after "Proxy-Authenticate: NTLM ", up to the next CR, LF or space;
// empty when there is none or it runs to the end of the text.
ZV_TEST_API QByteArray NtlmChallenge(const QByteArray& reply);

}  // namespace netsock::httpproxy
