#include "instance_channel.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include "marshald/wire.h"
#include "port/messages.h"
#include "port/top_level_windows.h"
#include "port/ui/deferred_delete.h"
#include "port/ui/nested_loop.h"

namespace launcher {

namespace wire = marshald::wire;
using marshald::InstanceOp;

namespace {

// Answers one request of a second launcher; the reply repeats the call's number. A call in
// another format is told which format this program speaks.
QByteArray Answer(const QByteArray& body) {
  wire::Reader in(body);
  const auto kind = in.U8();
  const auto format = in.U8();
  wire::Writer out(wire::Kind::Reply);
  out.U8(marshald::kInstanceFormat);
  if (format != marshald::kInstanceFormat) return out.U32(0).U8(marshald::kInstanceUnknownFormat).Frame();
  const auto callId = in.U32();
  const auto op = in.U8();
  out.U32(callId.value_or(0));
  if (!kind || !callId || !op || *kind != quint8(wire::Kind::Call)) return out.U8(0).Frame();
  if (InstanceOp(*op) == InstanceOp::Windows) {
    const std::vector<HWND> windows = port::TopLevelWindows();
    out.U8(1).U32(quint32(windows.size()));
    for (HWND w : windows) out.U32(quint32(reinterpret_cast<std::uintptr_t>(w)));
    return out.Frame();
  }
  const auto window = in.U32();
  const auto message = in.U32();
  const auto name = in.Text();
  const auto wParam = in.U32();
  const auto lParam = in.I32();
  if (!window || !message || !name || !wParam || !lParam) return out.U8(0).Frame();
  const HWND handle = reinterpret_cast<HWND>(std::uintptr_t(*window));
  const std::vector<HWND> windows = port::TopLevelWindows();
  // Only published windows are reachable from outside.
  if (std::find(windows.begin(), windows.end(), handle) == windows.end()) return out.U8(0).Frame();
  const UINT local =
      name->isNull() ? *message : RegisterWindowMessage(reinterpret_cast<const char16_t*>(name->utf16()));
  const LRESULT result = SendMessage(handle, local, *wParam, *lParam);
  const bool isMessageNumber = !name->isNull() && result == LRESULT(local);
  return out.U8(1).I32(qint32(result)).U8(isMessageNumber).Frame();
}

}  // namespace

InstanceChannel::InstanceChannel() : m_server(new QLocalServer(this)) {
  QObject::connect(m_server, &QLocalServer::newConnection, this, [this] { OnConnection(); });
}

InstanceChannel::~InstanceChannel() { release(); }

bool InstanceChannel::Acquire() {
  const QString lock = marshald::InstanceLockPath();
  if (lock.isEmpty() || !m_lock.TryAcquire(lock)) return false;
  const QString path = marshald::InstanceSocketPath();
  QFile::remove(path);
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  // Without the socket the instance still runs; only the hand-off cannot reach it.
  (void)m_server->listen(path);
  return true;
}

void InstanceChannel::release() {
  if (!m_lock.Held()) return;
  m_server->close();
  m_lock.release();
}

void InstanceChannel::OnConnection() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    if (!port::IsPeerSameUser(socket->socketDescriptor())) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // A message may open a box in the window it reaches; a launcher that gives up meanwhile
    // drops its socket, which then goes only after the box.
    QObject::connect(socket, &QLocalSocket::disconnected, socket, [socket] { port::ui::DeleteLater(socket); });
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
      *buffer += socket->readAll();
      const auto frames = wire::TakeFrames(*buffer);
      if (!frames) {
        socket->abort();
        return;
      }
      for (const QByteArray& frame : *frames) {
        const auto reply = port::ui::RunNested(socket, [&frame] { return Answer(frame); });
        if (reply.OwnerGone()) return;
        socket->write(*reply);
      }
      socket->flush();
    });
  }
}

}  // namespace launcher
