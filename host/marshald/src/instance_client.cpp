/*
 * Talks to the running instance over its own socket with blocking waits, without needing an event
 * loop. Connect must succeed before Windows or SendMessage can get an answer. Both build a frame
 * with a fresh call number and hand it to Request, which waits for the matching reply and strips
 * its header. The frames reuse the wire encoding but add a format byte after the kind, so they
 * differ from those of Connection.
 */
#include "marshald/instance_client.h"

#include <QElapsedTimer>
#include <QLocalSocket>

#include "marshald/wire.h"
#include "port/local_server.h"

namespace marshald {

namespace {

// 1 + 1 + 4 = 6 bytes, the same fields Request reads before it cuts the body out.
constexpr qsizetype kHeaderSize = 1 + 1 + 4;  // kind, format, call number

}  // namespace

QString InstanceSocketPath() {
  return port::PrivateRuntimePath(QString::fromUtf16(kInstanceName) + QStringLiteral(".sock"));
}
QString InstanceLockPath() {
  return port::PrivateRuntimePath(QString::fromUtf16(kInstanceName) + QStringLiteral(".lock"));
}

InstanceClient::~InstanceClient() { delete m_socket; }

bool InstanceClient::Connect(int timeoutMs) {
  const QString path = InstanceSocketPath();
  if (path.isEmpty()) return false;
  m_socket = new QLocalSocket;
  m_socket->connectToServer(path);
  // On failure the socket object stays, but Request checks its state and refuses to send.
  return m_socket->waitForConnected(timeoutMs);
}

std::optional<QByteArray> InstanceClient::Request(quint32 callId, const QByteArray& frame, int timeoutMs) {
  if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState) return std::nullopt;
  m_socket->write(frame);
  m_socket->flush();
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < timeoutMs) {
    // Each wait gets only what is left of the total: after 1200 ms of 5000 the next one may last
    // 3800 ms.
    if (!m_socket->waitForReadyRead(int(timeoutMs - elapsed.elapsed()))) return std::nullopt;
    m_pending += m_socket->readAll();
    const auto frames = wire::TakeFrames(m_pending);
    if (!frames) return std::nullopt;
    for (const QByteArray& reply : *frames) {
      wire::Reader in(reply);
      const auto kind = in.U8();
      const auto format = in.U8();
      const auto id = in.U32();
      // Frames that are not replies, or too short to hold a format, are skipped without ending the
      // wait.
      if (kind != quint8(wire::Kind::Reply) || !format) continue;
      if (*format != kInstanceFormat) {
        // Remembers the other end's format, so this failure can be told apart from a timeout.
        m_otherFormat = *format;
        return std::nullopt;
      }
      // Replies with another number, such as a late answer to a request that timed out, are passed
      // over.
      if (id == callId) return reply.mid(kHeaderSize);
    }
  }
  return std::nullopt;
}

std::vector<quint32> InstanceClient::Windows() {
  const quint32 callId = ++m_lastCallId;
  wire::Writer w(wire::Kind::Call);
  w.U8(kInstanceFormat).U32(callId).U8(quint8(InstanceOp::Windows));
  const auto body = Request(callId, w.Frame(), 5000);
  std::vector<quint32> result;
  if (!body) return result;
  wire::Reader in(*body);
  const auto ok = in.U8();
  const auto count = in.U32();
  if (!ok || *ok != 1 || !count) return result;
  for (quint32 i = 0; i < *count; ++i) {
    const auto id = in.U32();
    // A list shorter than its announced count is discarded whole, so callers do not act on part of
    // it.
    if (!id) return {};
    result.push_back(*id);
  }
  return result;
}

std::optional<LRESULT> InstanceClient::SendMessage(quint32 window, UINT message, const QString& registeredName,
                                                   WPARAM wParam, LPARAM lParam, int timeoutMs) {
  const quint32 callId = ++m_lastCallId;
  wire::Writer w(wire::Kind::Call);
  w.U8(kInstanceFormat).U32(callId).U8(quint8(InstanceOp::Send)).U32(window).U32(message).Text(registeredName);
  // Both parameters travel as 32 bits; wParam is sent unsigned and lParam signed, so a negative
  // lParam keeps its sign.
  w.U32(quint32(wParam)).I32(qint32(lParam));
  const auto body = Request(callId, w.Frame(), timeoutMs);
  if (!body) return std::nullopt;
  wire::Reader in(*body);
  const auto ok = in.U8();
  const auto result = in.I32();
  const auto isMessageNumber = in.U8();
  if (!ok || *ok != 1 || !result || !isMessageNumber) return std::nullopt;
  // With the flag set, the result is a message number, and the caller's own number for that
  // message is returned instead. For example, message 49200 with a reply of 49310 and flag 1
  // returns 49200.
  return *isMessageNumber ? LRESULT(message) : LRESULT(*result);
}

}  // namespace marshald
