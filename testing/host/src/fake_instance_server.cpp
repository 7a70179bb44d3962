/*
 * Runs a local socket server in an event loop on its own thread and answers each frame from the
 * fixed window list. start() waits until that thread has tried to listen, and the destructor ends
 * the loop and joins the thread. The mutex guards the message list and the loop pointer, which
 * both threads use.
 */
#include "testing/host/fake_instance_server.h"

#include <algorithm>

#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include "marshald/instance_client.h"
#include "marshald/wire.h"

namespace testing_host {

namespace wire = marshald::wire;

namespace {

// One connection: its unread bytes and an answer held back.
struct Connection {
  QByteArray pending;
  QByteArray held;
};

}  // namespace

FakeInstanceServer::~FakeInstanceServer() {
  if (!m_thread.joinable()) return;
  {
    // The quit is queued so that it still counts if the loop has not begun to run. The lock must
    // be released before the join, because serve() takes it once more on its way out.
    std::lock_guard lock(m_mutex);
    if (m_loop) QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
  }
  m_thread.join();
}

bool FakeInstanceServer::start() {
  std::promise<bool> listening;
  std::future<bool> listened = listening.get_future();
  // Call start() only once: assigning over a joinable thread ends the program.
  m_thread = std::thread([this, &listening] { serve(listening); });
  return listened.get();
}

std::vector<FakeInstanceServer::Message> FakeInstanceServer::messages() const {
  std::lock_guard lock(m_mutex);
  return m_messages;
}

void FakeInstanceServer::serve(std::promise<bool>& listening) {
  QEventLoop loop;
  QLocalServer server;
  const QString path = marshald::InstanceSocketPath();
  // A socket file left at this path would make listen() fail.
  QFile::remove(path);
  if (path.isEmpty() || !server.listen(path)) {
    listening.set_value(false);
    return;
  }
  const auto answer = [this](const QByteArray& frame, bool& late) {
    wire::Reader in(frame);
    const auto kind = in.U8();
    const auto format = in.U8();
    wire::Writer out(wire::Kind::Reply);
    out.U8(m_format);
    // Checked before the remaining fields are read, since another format may lay them out
    // differently; the reply therefore carries call id 0.
    if (format != m_format) return out.U32(0).U8(marshald::kInstanceUnknownFormat).Frame();
    const auto callId = in.U32();
    const auto op = in.U8();
    out.U32(callId.value_or(0));
    if (op == quint8(marshald::InstanceOp::Windows)) {
      out.U8(1).U32(quint32(m_windows.size()));
      for (const Window& w : m_windows) out.U32(w.id);
      return out.Frame();
    }
    const auto id = in.U32();
    const auto found = std::find_if(m_windows.begin(), m_windows.end(), [&](const Window& w) { return id == w.id; });
    if (kind != quint8(wire::Kind::Call) || found == m_windows.end()) return out.U8(0).Frame();
    if (const auto message = in.U32()) {
      std::lock_guard lock(m_mutex);
      m_messages.push_back({*id, *message});
    }
    late = found->answersLate;
    return out.U8(1).I32(found->result).U8(0).Frame();
  };
  QObject::connect(&server, &QLocalServer::newConnection, &server, [&server, answer] {
    while (QLocalSocket* socket = server.nextPendingConnection()) {
      auto connection = std::make_shared<Connection>();
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, connection, answer] {
        connection->pending += socket->readAll();
        const auto frames = wire::TakeFrames(connection->pending);
        for (const QByteArray& frame : frames.value_or(QList<QByteArray>())) {
          // If request A goes to a late window, its answer is kept; when B arrives on the same
          // connection, A's answer is written first, then B's. Without a further request A's
          // answer is never sent.
          socket->write(std::exchange(connection->held, {}));
          bool late = false;
          const QByteArray reply = answer(frame, late);
          if (late)
            connection->held = reply;
          else
            socket->write(reply);
        }
        socket->flush();
      });
    }
  });
  {
    // Set before the promise is fulfilled, so a destructor that runs right after start() finds the
    // loop to quit; otherwise its join would not return.
    std::lock_guard lock(m_mutex);
    m_loop = &loop;
  }
  listening.set_value(true);
  loop.exec();
  std::lock_guard lock(m_mutex);
  m_loop = nullptr;
}

}  // namespace testing_host
