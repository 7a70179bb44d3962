#include "testing/fake_http_server.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace testing_support {

struct FakeHttpServer::Impl {
  QTcpServer server;
  Handler handler;
  QList<Request> requests;
  QList<QPointer<QTcpSocket>> hanging;

  void onConnection() {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      auto buffer = std::make_shared<QByteArray>();
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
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

  // false when the connection is closed or left hanging.
  bool answer(QTcpSocket* socket, const QByteArray& head) {
    Request request;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype colon = lines[i].indexOf(':');
      if (colon > 0) request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    requests.append(request);
    const Response response = handler ? handler(request) : Response{404, {}, {}, -1, false};
    if (response.hang) {
      hanging.append(socket);
      return false;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
    bool hasLength = false;
    for (const auto& [name, value] : response.headers) {
      hasLength = hasLength || name.toLower() == "content-length";
      out += name + ": " + value + "\r\n";
    }
    if (!hasLength) out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "\r\n";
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
  QObject::connect(&m_impl->server, &QTcpServer::newConnection, [impl = m_impl.get()] { impl->onConnection(); });
}

FakeHttpServer::~FakeHttpServer() {
  for (const auto& socket : m_impl->hanging)
    if (socket) socket->abort();
}

bool FakeHttpServer::listen() { return m_impl->server.listen(QHostAddress::LocalHost, 0); }
quint16 FakeHttpServer::port() const { return m_impl->server.serverPort(); }
QString FakeHttpServer::url(const QString& path) const {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}
void FakeHttpServer::setHandler(Handler handler) { m_impl->handler = std::move(handler); }
const QList<FakeHttpServer::Request>& FakeHttpServer::requests() const { return m_impl->requests; }

}  // namespace testing_support
