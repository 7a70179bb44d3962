/*
 * Plays an HTTP proxy that accepts or refuses a tunnel request and then echoes whatever comes
 * through the tunnel instead of connecting anywhere. Each connection starts in header mode: a full
 * request header is recorded and answered according to the chosen authentication, and success
 * moves the connection into `tunnels`, where every byte is echoed. NTLM takes two requests on one
 * connection, a challenge and then a proof that is recomputed here from the expected password. A
 * raw reply, when set, replaces all of this.
 */
#include "testing/net/fake_http_proxy.h"

#include <map>
#include <set>

#include <QObject>
#include <QTimer>
#include <QtEndian>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include "loopback_tcp.h"

namespace testing_net {

namespace {

// Sent in the challenge and used again in `verify`. Being constant, it needs no storage for each
// connection.
const QByteArray kServerChallenge("\x01\x23\x45\x67\x89\xAB\xCD\xEF", 8);

QByteArray utf16le(const QString& text) {
  QByteArray out;
  for (const QChar c : text) {
    // Low byte first: `D` (0x44) becomes 44 00. Working on QChar units carries surrogate pairs
    // over as they are.
    out.append(char(c.unicode() & 0xFF));
    out.append(char(c.unicode() >> 8));
  }
  return out;
}

QByteArray md4(const QByteArray& data) {
  // OpenSSL 3 keeps MD4 in its legacy provider. A private library context loads it without
  // changing which algorithms the rest of the process gets. If the provider cannot be loaded, the
  // result is empty.
  OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
  OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(context, "legacy");
  OSSL_PROVIDER* standard = OSSL_PROVIDER_load(context, "default");
  QByteArray out;
  if (EVP_MD* digest = legacy && standard ? EVP_MD_fetch(context, "MD4", nullptr) : nullptr) {
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    if (EVP_Digest(data.constData(), size_t(data.size()), hash, &size, digest, nullptr) == 1)
      out = QByteArray(reinterpret_cast<const char*>(hash), int(size));
    // The digest belongs to the context, so it is released before the providers and the context
    // go.
    EVP_MD_free(digest);
  }
  if (standard) OSSL_PROVIDER_unload(standard);
  if (legacy) OSSL_PROVIDER_unload(legacy);
  OSSL_LIB_CTX_free(context);
  return out;
}

QByteArray hmacMd5(const QByteArray& key, const QByteArray& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  size_t size = 0;
  if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "MD5", nullptr, key.constData(), size_t(key.size()),
                 reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()), out, sizeof out, &size))
    return {};
  return QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
}

// The type 2 message: no target name, the fixed server challenge and a short target info.
QByteArray challengeMessage() {
  const QByteArray targetInfo =
      QByteArray("\x02\x00\x06\x00", 4) + utf16le(QStringLiteral("DOM")) + QByteArray("\x00\x00\x00\x00", 4);
  // The fixed part is 48 bytes and the target info follows it, which is why both offsets written
  // below are 48. The info takes 4 + 6 + 4 = 14 bytes, and that is the value of both its length
  // fields.
  QByteArray m(48, '\0');
  // Eight bytes for seven letters: the signature includes the terminating zero.
  std::memcpy(m.data(), "NTLMSSP", 8);
  qToLittleEndian<quint32>(2, m.data() + 8);
  qToLittleEndian<quint32>(48, m.data() + 16);
  qToLittleEndian<quint32>(0x00808201, m.data() + 20);  // unicode, NTLM, target info
  std::memcpy(m.data() + 24, kServerChallenge.constData(), 8);
  qToLittleEndian<quint16>(quint16(targetInfo.size()), m.data() + 40);
  qToLittleEndian<quint16>(quint16(targetInfo.size()), m.data() + 42);
  qToLittleEndian<quint32>(48, m.data() + 44);
  return m + targetInfo;
}

// A field of a type 3 message, or null when it points outside the message.
QByteArray field(const QByteArray& message, int at) {
  // A field is described by 8 bytes: a 16-bit length at `at` and a 32-bit offset at `at + 4`. The
  // two bytes between them are not read.
  if (message.size() < at + 8) return {};
  const quint16 length = qFromLittleEndian<quint16>(message.constData() + at);
  const quint32 offset = qFromLittleEndian<quint32>(message.constData() + at + 4);
  // Added in 64 bits, because in 32 bits an offset of 0xFFFFFFFF with length 2 would wrap to 1 and
  // pass the test.
  if (qint64(offset) + length > message.size()) return {};
  return message.mid(offset, length);
}

}  // namespace

class FakeHttpProxy::Impl {
 public:
  void onData(int connection, QByteArray& buffer) {
    // Must come before the header search: tunnelled data can be anything and may never contain a
    // blank line.
    if (tunnels.count(connection)) {
      tunnelled += buffer;
      server.write(connection, buffer);
      buffer.clear();
      return;
    }
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    // An incomplete header stays in the buffer until more bytes arrive.
    if (end < 0) return;
    const QByteArray header = buffer.left(end + 4);
    buffer.remove(0, end + 4);
    requests.push_back({connection, header});
    answer(connection, header);
  }

  void answer(int connection, const QByteArray& header) {
    if (!rawReply.isEmpty()) {
      server.write(connection, rawReply);
      server.close(connection);
      return;
    }
    const QByteArray authorization = headerValue(header, "Proxy-Authorization:");
    switch (auth) {
      case Auth::None:
        return succeed(connection);
      case Auth::Basic:
        // The decoded pair is compared, so the user name and password must match exactly, in
        // UTF-8.
        if (authorization.startsWith("Basic ") &&
            QByteArray::fromBase64(authorization.mid(6)) == (userName + u':' + password).toUtf8())
          return succeed(connection);
        return refuse(connection, "Basic realm=\"fake\"");
      case Auth::Ntlm:
        if (!authorization.startsWith("NTLM ")) return refuse(connection, "NTLM");
        const QByteArray message = QByteArray::fromBase64(authorization.mid(5));
        // The message type starts at byte 8; 12 bytes is the least that holds the whole field.
        if (message.size() >= 12 && message[8] == 1) {
          // The connection stays open here, since the proof must come over it. The 17 bytes of
          // body make the client read past Content-Length before the next status line.
          const QByteArray body("challenge follows");
          server.write(connection, "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: NTLM " +
                                       challengeMessage().toBase64() +
                                       "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
          return;
        }
        if (message.size() >= 12 && message[8] == 3 && verify(message)) {
          ++ntlmVerified;
          return succeed(connection);
        }
        return refuse(connection, "NTLM");
    }
  }

  bool verify(const QByteArray& message) {
    // Positions of the field descriptions in a type 3 message: NT response, domain, user.
    const QByteArray nt = field(message, 20);
    const QByteArray domainBytes = field(message, 28);
    const QByteArray userBytes = field(message, 36);
    // An NTLMv2 response is a 16-byte proof followed by client data, so 16 bytes or fewer cannot
    // be one. Domain and user are compared with case.
    if (nt.size() <= 16 || domainBytes != utf16le(domain) || userBytes != utf16le(userName)) return false;
    // The NTLMv2 key: HMAC-MD5, keyed with the MD4 of the password, over the upper-cased user name
    // and the domain as given. The proof is a second HMAC over the server challenge and the client
    // data.
    const QByteArray key = hmacMd5(md4(utf16le(password)), utf16le(userName.toUpper() + domain));
    return hmacMd5(key, kServerChallenge + nt.mid(16)) == nt.left(16);
  }

  void succeed(int connection) {
    // Marked before the reply is written, so whatever the client sends next is echoed, even during
    // the delay of a split reply.
    tunnels.insert(connection);
    if (splitSuccess) {
      // The rest of the header follows a little later, so that the client sees the status
      // line on its own.
      server.write(connection, "HTTP/1.1 200 Connection established\r\n");
      QTimer::singleShot(
          50, &context, [this, connection] { server.write(connection, "Proxy-Agent: fake\r\n\r\n" + tunnelGreeting); });
      return;
    }
    server.write(connection, "HTTP/1.0 200 Connection established\r\n\r\n");
  }

  void refuse(int connection, const QByteArray& scheme) {
    server.write(connection, "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: " + scheme +
                                 "\r\nContent-Length: 0\r\n\r\n");
    // A refusal ends the connection, so a client that wants to try again with credentials has to
    // connect anew.
    server.close(connection);
  }

  static QByteArray headerValue(const QByteArray& header, const QByteArray& name) {
    // Searching from a line break keeps the request line from matching. The name is matched with
    // case and must include its colon. The header ends in a blank line, so the end of the value is
    // always found.
    const qsizetype at = header.indexOf("\r\n" + name);
    if (at < 0) return {};
    const qsizetype start = at + 2 + name.size();
    const qsizetype end = header.indexOf("\r\n", start);
    return header.mid(start, end - start).trimmed();
  }

  LoopbackTcp server;
  QObject context;  // ends the delayed writes with the proxy
  Auth auth = Auth::None;
  QString userName;
  QString password;
  QString domain;
  QByteArray rawReply;
  bool splitSuccess = false;
  QByteArray tunnelGreeting;
  std::vector<Request> requests;
  std::set<int> tunnels;
  int ntlmVerified = 0;
  QByteArray tunnelled;
};

FakeHttpProxy::FakeHttpProxy() : m_impl(std::make_unique<Impl>()) {
  m_impl->server.setHandler([this](int connection, QByteArray& buffer) { m_impl->onData(connection, buffer); });
}
FakeHttpProxy::~FakeHttpProxy() = default;
bool FakeHttpProxy::listen() { return m_impl->server.listen(); }
WORD FakeHttpProxy::port() const { return m_impl->server.port(); }
void FakeHttpProxy::requireAuth(Auth auth, const QString& userName, const QString& password, const QString& domain) {
  m_impl->auth = auth;
  m_impl->userName = userName;
  m_impl->password = password;
  m_impl->domain = domain;
}
void FakeHttpProxy::setRawReply(const QByteArray& reply) { m_impl->rawReply = reply; }
void FakeHttpProxy::setSplitSuccess(const QByteArray& tunnelGreeting) {
  // There is no way back: once set, every later success is split, and the greeting travels with
  // the second part.
  m_impl->splitSuccess = true;
  m_impl->tunnelGreeting = tunnelGreeting;
}
const std::vector<FakeHttpProxy::Request>& FakeHttpProxy::requests() const { return m_impl->requests; }
int FakeHttpProxy::connections() const { return m_impl->server.connections(); }
int FakeHttpProxy::ntlmVerified() const { return m_impl->ntlmVerified; }
QByteArray FakeHttpProxy::tunnelled() const { return m_impl->tunnelled; }

}  // namespace testing_net
