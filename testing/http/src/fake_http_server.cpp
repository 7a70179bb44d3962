/*
 * Plays a scripted HTTP server on Qt signals. Each accepted connection, plain or TLS, gets its own
 * buffer; complete request heads are cut from it, recorded and passed to the handler, and the
 * flags of the returned response decide how the answer is written and whether the connection goes
 * on. The requests, the handler and the list of held sockets are shared by all connections. Set
 * the handler before a client connects, since a request without one is answered 404.
 */
#include "testing/fake_http_server.h"

#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace testing_support {

namespace {

// A file that cannot be opened gives an empty array, with no error reported here.
QByteArray readCert(const char* name) {
  QFile file(QStringLiteral(ZV_TEST_CERTS_DIR "/") + QString::fromLatin1(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

struct FakeHttpServer::Impl {
  // Accepted connections start TLS at once when a certificate is set.
  class TlsCapableServer : public QTcpServer {
   public:
    void useTls() {
      m_certificate = QSslCertificate(readCert("server.pem"));
      m_key = QSslKey(readCert("server.key"), QSsl::Rsa);
      m_tls = true;
    }
    bool tls() const { return m_tls; }

   protected:
    // Builds an SSL socket in place of the plain one. It is queued as an ordinary pending
    // connection and its reads give decrypted bytes, so OnConnection treats both kinds alike.
    void incomingConnection(qintptr descriptor) override {
      if (!m_tls) {
        QTcpServer::incomingConnection(descriptor);
        return;
      }
      auto* socket = new QSslSocket(this);
      if (!socket->setSocketDescriptor(descriptor)) {
        // Not queued yet, so nothing else refers to it.
        delete socket;
        return;
      }
      // Certificate and key must be in place before the handshake starts below.
      socket->setLocalCertificate(m_certificate);
      socket->setPrivateKey(m_key);
      socket->setPeerVerifyMode(QSslSocket::VerifyNone);
      // A client that refuses the certificate just goes away.
      QObject::connect(socket, &QSslSocket::sslErrors, socket, [] {});
      addPendingConnection(socket);
      socket->startServerEncryption();
    }

   private:
    QSslCertificate m_certificate;
    QSslKey m_key;
    bool m_tls = false;
  };

  TlsCapableServer server;
  Handler handler;
  QList<Request> requests;
  // Sockets delete themselves on disconnect; a QPointer then turns null instead of dangling.
  QList<QPointer<QTcpSocket>> hanging;

  void OnConnection() {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      // Shared with the readyRead lambda, which keeps it for as long as the connection lives.
      auto buffer = std::make_shared<QByteArray>();
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        // One read may hold part of a request or several. With "GET /a HTTP/1.1", the blank line
        // and "GET" buffered, end is 15, 19 bytes are removed, and "GET" waits for the next read.
        while (true) {
          const qsizetype end = buffer->indexOf("\r\n\r\n");
          if (end < 0) return;
          const QByteArray head = buffer->left(end);
          buffer->remove(0, end + 4);
          if (!answer(socket, head)) return;
        }
      });
    }
  }

  // Writes `body` a piece at a time; the connection serves no further request.
  void throttle(QTcpSocket* socket, const QByteArray& body, qsizetype piece, int everyMs) {
    // As the socket's child, the timer goes away with it, so no piece is written to a deleted
    // socket.
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    // The first piece goes out after one interval. A body of 10 with pieces of 4 is sent as 4, 4
    // and 2 bytes; the count then stands at 12 and the timer stops, leaving the connection open.
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, body, piece, sent] {
      socket->write(body.mid(*sent, piece));
      *sent += piece;
      if (*sent >= body.size()) timer->stop();
    });
    timer->start(everyMs);
  }

  // false when the connection is closed or left hanging.
  bool answer(QTcpSocket* socket, const QByteArray& head) {
    Request request;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes off.
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype colon = lines[i].indexOf(':');
      if (colon > 0) request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    // Recorded before the handler runs, so requests left hanging are listed too.
    requests.append(request);
    const Response response = handler ? handler(request) : Response{404, {}, {}, -1, false};
    if (response.hang) {
      hanging.append(socket);
      return false;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
    // Starting from omitLength keeps the automatic Content-Length below from being added.
    bool hasLength = response.omitLength;
    for (const auto& [name, value] : response.headers) {
      hasLength = hasLength || name.toLower() == "content-length";
      out += name + ": " + value + "\r\n";
    }
    // Counts the whole body even if sendOnly cuts it: a body of 10 with sendOnly 3 announces 10
    // and delivers 3.
    if (!hasLength) out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (response.omitLength) out += "Connection: close\r\n";
    out += "\r\n";
    // The first mode that matches wins, in the order stall, omitted length, throttle, cut body.
    if (response.stallAfterHeaders) {
      socket->write(out);
      hanging.append(socket);
      return false;
    }
    if (response.omitLength) {
      socket->write(out + response.body);
      // Closes only after the pending bytes are written; the close marks the body's end.
      socket->disconnectFromHost();
      return false;
    }
    if (response.throttleBytes > 0) {
      socket->write(out);
      throttle(socket, response.body, response.throttleBytes, response.throttleMs);
      return false;
    }
    if (response.sendOnly >= 0) {
      out += response.body.left(response.sendOnly);
      socket->write(out);
      socket->flush();
      socket->disconnectFromHost();
      return false;
    }
    out += response.body;
    socket->write(out);
    return true;
  }
};

FakeHttpServer::FakeHttpServer() : m_impl(std::make_unique<Impl>()) {
  // The server is a member of Impl, so the raw pointer is valid whenever the signal fires.
  QObject::connect(&m_impl->server, &QTcpServer::newConnection, [impl = m_impl.get()] { impl->OnConnection(); });
}

FakeHttpServer::~FakeHttpServer() {
  // Ends connections held open on purpose, skipping those whose client has already left.
  for (const auto& socket : m_impl->hanging)
    if (socket) socket->abort();
}

bool FakeHttpServer::listen() { return m_impl->server.listen(QHostAddress::LocalHost, 0); }

bool FakeHttpServer::listenTls() {
  // Switched on before listening, so that even the first connection is encrypted.
  m_impl->server.useTls();
  return listen();
}

QString FakeHttpServer::TestAuthorityFile() { return QStringLiteral(ZV_TEST_CERTS_DIR "/test-ca.pem"); }

quint16 FakeHttpServer::port() const { return m_impl->server.serverPort(); }
QString FakeHttpServer::url(const QString& path) const {
  // The path goes in last, so a percent sequence in it is not taken for a placeholder.
  return QStringLiteral("%1://127.0.0.1:%2%3")
      .arg(m_impl->server.tls() ? QStringLiteral("https") : QStringLiteral("http"))
      .arg(port())
      .arg(path);
}

// "bytes=2-5" gives (2, 5) and the open "bytes=5-" gives (5, -1). The suffix form "bytes=-5" has
// no first number and counts as no range.
std::pair<qint64, qint64> FakeHttpServer::rangeOf(const Request& request) {
  const QByteArray range = request.headers.value("range");
  if (!range.startsWith("bytes=")) return {-1, -1};
  const QList<QByteArray> bounds = range.mid(6).split('-');
  bool firstOk = false;
  bool lastOk = false;
  const qint64 first = bounds.value(0).toLongLong(&firstOk);
  const qint64 last = bounds.value(1).toLongLong(&lastOk);
  if (!firstOk) return {-1, -1};
  return {first, lastOk ? last : -1};
}

FakeHttpServer::Response FakeHttpServer::ranged(const Request& request, const QByteArray& body) {
  auto [first, last] = rangeOf(request);
  if (first < 0) return Response{200, {}, body};
  // For a body of 10, "bytes=4-" becomes 4 to 9 and returns 6 bytes, while "bytes=10-" ends up
  // with first 10 above last 9 and gives 416. An empty body gives 416 for any range.
  if (last < 0 || last >= body.size()) last = body.size() - 1;
  if (first > last) return Response{416, {}, {}};
  const QByteArray range =
      "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' + QByteArray::number(body.size());
  return Response{206, {{"Content-Range", range}}, body.mid(first, last - first + 1)};
}
void FakeHttpServer::setHandler(Handler handler) { m_impl->handler = std::move(handler); }
const QList<FakeHttpServer::Request>& FakeHttpServer::requests() const { return m_impl->requests; }

}  // namespace testing_support
