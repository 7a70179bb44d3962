#include "marshald/instance_client.h"

#include <QElapsedTimer>
#include <QLocalSocket>

#include "marshald/wire.h"
#include "port/local_server.h"

namespace marshald {

namespace {

constexpr qsizetype kHeaderSize = 1 + 1 + 4;  // kind, format, call number

}  // namespace

QString InstanceSocketPath() {
  return port::privateRuntimePath(QString::fromUtf16(kInstanceName) + QStringLiteral(".sock"));
}
QString InstanceLockPath() {
  return port::privateRuntimePath(QString::fromUtf16(kInstanceName) + QStringLiteral(".lock"));
}

InstanceClient::~InstanceClient() { delete m_socket; }

bool InstanceClient::connect(int timeoutMs) {
  const QString path = InstanceSocketPath();
  if (path.isEmpty()) return false;
  m_socket = new QLocalSocket;
  m_socket->connectToServer(path);
  return m_socket->waitForConnected(timeoutMs);
}

std::optional<QByteArray> InstanceClient::request(quint32 callId, const QByteArray& frame, int timeoutMs) {
  if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState) return std::nullopt;
  m_socket->write(frame);
  m_socket->flush();
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < timeoutMs) {
    if (!m_socket->waitForReadyRead(int(timeoutMs - elapsed.elapsed()))) return std::nullopt;
    m_pending += m_socket->readAll();
    const auto frames = wire::takeFrames(m_pending);
    if (!frames) return std::nullopt;
    for (const QByteArray& reply : *frames) {
      wire::Reader in(reply);
      const auto kind = in.u8();
      const auto format = in.u8();
      const auto id = in.u32();
      if (kind != quint8(wire::Kind::Reply) || !format) continue;
      if (*format != kInstanceFormat) {
        m_otherFormat = *format;
        return std::nullopt;
      }
      if (id == callId) return reply.mid(kHeaderSize);
    }
  }
  return std::nullopt;
}

std::vector<quint32> InstanceClient::windows() {
  const quint32 callId = ++m_lastCallId;
  wire::Writer w(wire::Kind::Call);
  w.u8(kInstanceFormat).u32(callId).u8(quint8(InstanceOp::Windows));
  const auto body = request(callId, w.frame(), 5000);
  std::vector<quint32> result;
  if (!body) return result;
  wire::Reader in(*body);
  const auto ok = in.u8();
  const auto count = in.u32();
  if (!ok || *ok != 1 || !count) return result;
  for (quint32 i = 0; i < *count; ++i) {
    const auto id = in.u32();
    if (!id) return {};
    result.push_back(*id);
  }
  return result;
}

std::optional<LRESULT> InstanceClient::sendMessage(quint32 window, UINT message, const QString& registeredName,
                                                   WPARAM wParam, LPARAM lParam, int timeoutMs) {
  const quint32 callId = ++m_lastCallId;
  wire::Writer w(wire::Kind::Call);
  w.u8(kInstanceFormat).u32(callId).u8(quint8(InstanceOp::Send)).u32(window).u32(message).text(registeredName);
  w.u32(quint32(wParam)).i32(qint32(lParam));
  const auto body = request(callId, w.frame(), timeoutMs);
  if (!body) return std::nullopt;
  wire::Reader in(*body);
  const auto ok = in.u8();
  const auto result = in.i32();
  const auto isMessageNumber = in.u8();
  if (!ok || *ok != 1 || !result || !isMessageNumber) return std::nullopt;
  return *isMessageNumber ? LRESULT(message) : LRESULT(*result);
}

}  // namespace marshald
