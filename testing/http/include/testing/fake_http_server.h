// A minimal HTTP/1.1 server for tests: listens on 127.0.0.1 (ephemeral port), answers each
// request through a handler, and serves on the thread's event loop (the test waits with
// testing_support::runUntil while a client talks to it).
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

namespace testing_support {

class FakeHttpServer {
 public:
  struct Request {
    QByteArray method;
    QByteArray path;                       // with the query
    QMap<QByteArray, QByteArray> headers;  // names lower-cased
  };
  struct Response {
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Content-Length is the body's size unless a header sets it. With `sendOnly` >= 0 only
    // that many body bytes go out before the connection closes (a broken body).
    qsizetype sendOnly = -1;
    // Never answer (the client must give up by itself).
    bool hang = false;
    // Send the headers, then nothing more while the connection stays open.
    bool stallAfterHeaders = false;
    // Send no Content-Length: the body ends when the connection closes.
    bool omitLength = false;
    // Send the body in pieces of this many bytes, one piece every `throttleMs` (0: at once).
    qsizetype throttleBytes = 0;
    int throttleMs = 0;
  };
  using Handler = std::function<Response(const Request&)>;

  FakeHttpServer();
  ~FakeHttpServer();

  // Starts listening; false when no port could be had.
  bool listen();
  // Starts listening for TLS with the test certificate (for 127.0.0.1 and localhost), signed
  // by the test authority of TestAuthorityFile().
  bool listenTls();
  static QString TestAuthorityFile();
  quint16 port() const;
  // "http://127.0.0.1:<port><path>" ("https://" after listenTls).
  QString url(const QString& path) const;
  void setHandler(Handler handler);
  // Every request received so far, in order.
  const QList<Request>& requests() const;

  // `body` as a server that honours "Range: bytes=a-b" answers it: 206 with the range, or
  // 200 with the whole body when the request has no range; 416 for a range outside it.
  static Response ranged(const Request& request, const QByteArray& body);
  // "a-b" of a request's range header, or (-1, -1) without one.
  static std::pair<qint64, qint64> rangeOf(const Request& request);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace testing_support
