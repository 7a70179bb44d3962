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
QByteArray answer(const QByteArray& body) {
  wire::Reader in(body);
  const auto kind = in.u8();
  const auto format = in.u8();
  wire::Writer out(wire::Kind::Reply);
  out.u8(marshald::kInstanceFormat);
  if (format != marshald::kInstanceFormat) return out.u32(0).u8(marshald::kInstanceUnknownFormat).frame();
  const auto callId = in.u32();
  const auto op = in.u8();
  out.u32(callId.value_or(0));
  if (!kind || !callId || !op || *kind != quint8(wire::Kind::Call)) return out.u8(0).frame();
  if (InstanceOp(*op) == InstanceOp::Windows) {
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
  QObject::connect(m_server, &QLocalServer::newConnection, this, [this] { OnConnection(); });
}

InstanceChannel::~InstanceChannel() { release(); }

bool InstanceChannel::Acquire() {
  const QString lock = marshald::InstanceLockPath();
  if (lock.isEmpty() || !m_lock.tryAcquire(lock)) return false;
  const QString path = marshald::InstanceSocketPath();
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

void InstanceChannel::OnConnection() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    if (!port::isPeerSameUser(socket->socketDescriptor())) {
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
      const auto frames = wire::takeFrames(*buffer);
      if (!frames) {
        socket->abort();
        return;
      }
      for (const QByteArray& frame : *frames) {
        const auto reply = port::ui::RunNested(socket, [&frame] { return answer(frame); });
        if (reply.OwnerGone()) return;
        socket->write(*reply);
      }
      socket->flush();
    });
  }
}

}  // namespace launcher
