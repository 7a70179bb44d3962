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
  };
  using Handler = std::function<Response(const Request&)>;

  FakeHttpServer();
  ~FakeHttpServer();

  // Starts listening; false when no port could be had.
  bool listen();
  quint16 port() const;
  // "http://127.0.0.1:<port><path>".
  QString url(const QString& path) const;
  void setHandler(Handler handler);
  // Every request received so far, in order.
  const QList<Request>& requests() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace testing_support
