#include "instance_channel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include "marshald/wire.h"
#include "port/messages.h"
#include "port/top_level_windows.h"

namespace launcher {

namespace wire = marshald::wire;

namespace {

enum class Op : quint8 { Windows = 1, Send = 2 };

QString socketPath() { return port::privateRuntimePath(QString::fromUtf16(kInstanceName) + QStringLiteral(".sock")); }
QString lockPath() { return port::privateRuntimePath(QString::fromUtf16(kInstanceName) + QStringLiteral(".lock")); }

// Answers one request of a second launcher.
QByteArray answer(const QByteArray& body) {
  wire::Reader in(body);
  wire::Writer out(wire::Kind::Reply);
  const auto kind = in.u8();
  const auto op = in.u8();
  if (!kind || !op || *kind != quint8(wire::Kind::Call)) return out.u8(0).frame();
  if (Op(*op) == Op::Windows) {
    const std::vector<HWND> windows = port::TopLevelWindows();
    out.u8(1).u32(quint32(windows.size()));
    for (HWND w : windows) out.u32(quint32(reinterpret_cast<std::uintptr_t>(w)));
    return out.frame();
  }
  const auto window = in.u32();
  const auto message = in.u32();
  const auto name = in.text();
  const auto wParam = in.u32();
  const auto lParam = in.i32();
  if (!window || !message || !name || !wParam || !lParam) return out.u8(0).frame();
  const HWND handle = reinterpret_cast<HWND>(std::uintptr_t(*window));
  const std::vector<HWND> windows = port::TopLevelWindows();
  // Only published windows are reachable from outside.
  if (std::find(windows.begin(), windows.end(), handle) == windows.end()) return out.u8(0).frame();
  const UINT local =
      name->isNull() ? *message : RegisterWindowMessage(reinterpret_cast<const char16_t*>(name->utf16()));
  const LRESULT result = SendMessage(handle, local, *wParam, *lParam);
  const bool isMessageNumber = !name->isNull() && result == LRESULT(local);
  return out.u8(1).i32(qint32(result)).u8(isMessageNumber).frame();
}

}  // namespace

InstanceChannel::InstanceChannel() : m_server(new QLocalServer(this)) {
  QObject::connect(m_server, &QLocalServer::newConnection, this, [this] { onConnection(); });
}

InstanceChannel::~InstanceChannel() { release(); }

bool InstanceChannel::acquire() {
  const QString lock = lockPath();
  if (lock.isEmpty() || !m_lock.tryAcquire(lock)) return false;
  const QString path = socketPath();
  QFile::remove(path);
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  // Without the socket the instance still runs; only the hand-off cannot reach it.
  (void)m_server->listen(path);
  return true;
}

void InstanceChannel::release() {
  if (!m_lock.held()) return;
  m_server->close();
  m_lock.release();
}

void InstanceChannel::onConnection() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    if (!port::isPeerSameUser(socket->socketDescriptor())) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
      *buffer += socket->readAll();
      const auto frames = wire::takeFrames(*buffer);
      if (!frames) {
        socket->abort();
        return;
      }
      for (const QByteArray& frame : *frames) socket->write(answer(frame));
      socket->flush();
    });
  }
}

InstanceClient::~InstanceClient() { delete m_socket; }

bool InstanceClient::connect(int timeoutMs) {
  const QString path = socketPath();
  if (path.isEmpty()) return false;
  m_socket = new QLocalSocket;
  m_socket->connectToServer(path);
  return m_socket->waitForConnected(timeoutMs);
}

std::optional<QByteArray> InstanceClient::request(const QByteArray& frame, int timeoutMs) {
  if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState) return std::nullopt;
  m_socket->write(frame);
  m_socket->flush();
  QByteArray buffer;
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < timeoutMs) {
    if (!m_socket->waitForReadyRead(int(timeoutMs - elapsed.elapsed()))) return std::nullopt;
    buffer += m_socket->readAll();
    const auto frames = wire::takeFrames(buffer);
    if (!frames) return std::nullopt;
    if (!frames->isEmpty()) return frames->front();
  }
  return std::nullopt;
}

std::vector<quint32> InstanceClient::windows() {
  wire::Writer w(wire::Kind::Call);
  w.u8(quint8(Op::Windows));
  const auto body = request(w.frame(), 5000);
  std::vector<quint32> result;
  if (!body) return result;
  wire::Reader in(*body);
  const auto kind = in.u8();
  const auto ok = in.u8();
  const auto count = in.u32();
  if (!kind || !ok || *ok != 1 || !count) return result;
  for (quint32 i = 0; i < *count; ++i) {
    const auto id = in.u32();
    if (!id) return {};
    result.push_back(*id);
  }
  return result;
}

std::optional<LRESULT> InstanceClient::sendMessage(quint32 window, UINT message, const QString& registeredName,
                                                   WPARAM wParam, LPARAM lParam, int timeoutMs) {
  wire::Writer w(wire::Kind::Call);
  w.u8(quint8(Op::Send)).u32(window).u32(message).text(registeredName).u32(quint32(wParam)).i32(qint32(lParam));
  const auto body = request(w.frame(), timeoutMs);
  if (!body) return std::nullopt;
  wire::Reader in(*body);
  const auto kind = in.u8();
  const auto ok = in.u8();
  const auto result = in.i32();
  const auto isMessageNumber = in.u8();
  if (!kind || !ok || *ok != 1 || !result || !isMessageNumber) return std::nullopt;
  return *isMessageNumber ? LRESULT(message) : LRESULT(*result);
}

}  // namespace launcher
