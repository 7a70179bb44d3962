#include <gtest/gtest.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include "client_exit_request.h"
#include "marshald/instance_client.h"
#include "marshald/wire.h"
#include "worker_wait.h"

namespace renewkit {
namespace {

namespace wire = marshald::wire;

// A running client as the upgrade program meets it: its instance socket in a runtime folder
// of the test's own, answering messages to the one window it published.
class FakeClient {
 public:
  explicit FakeClient(quint32 window) : m_window(window) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(&m_server, &QLocalServer::newConnection, [this] { accept(); });
  }
  bool listen() { return m_server.listen(marshald::InstanceSocketPath()); }
  const QList<std::pair<quint32, quint32>>& messages() const { return m_messages; }

 private:
  void accept() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
      auto buffer = std::make_shared<QByteArray>();
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        for (const QByteArray& frame : wire::takeFrames(*buffer).value_or(QList<QByteArray>{})) {
          socket->write(answer(frame));
        }
      });
    }
  }
  QByteArray answer(const QByteArray& frame) {
    wire::Reader in(frame);
    (void)in.u8();
    const auto callId = in.u32();
    wire::Writer out(wire::Kind::Reply);
    out.u32(callId.value_or(0));  // the reply repeats the call's number
    const auto op = in.u8();
    const auto window = in.u32();
    const auto message = in.u32();
    if (!op || *op != quint8(marshald::InstanceOp::Send) || !window || *window != m_window) return out.u8(0).frame();
    m_messages.append({*window, *message});
    return out.u8(1).i32(0).u8(0).frame();
  }

  QLocalServer m_server;
  quint32 m_window;
  QList<std::pair<quint32, quint32>> m_messages;
};

class ClientExitRequest : public ::testing::Test {
 protected:
  ClientExitRequest() : m_saved(qgetenv("ZV_RUNTIME_DIR")) {
    qputenv("ZV_RUNTIME_DIR", QFile::encodeName(m_dir.filePath(QStringLiteral("run"))));
  }
  ~ClientExitRequest() override {
    if (m_saved.isNull())
      qunsetenv("ZV_RUNTIME_DIR");
    else
      qputenv("ZV_RUNTIME_DIR", m_saved);
  }
  QTemporaryDir m_dir;
  QByteArray m_saved;
};

TEST_F(ClientExitRequest, ReachesThePublishedWindowWithMessage1468) {
  EXPECT_FALSE(testing_upgrade::FinishBeside([] { return RequestClientExit(77); }));  // nobody listens
  FakeClient client(77);
  ASSERT_TRUE(client.listen());
  EXPECT_TRUE(testing_upgrade::FinishBeside([] { return RequestClientExit(77); }));
  EXPECT_FALSE(testing_upgrade::FinishBeside([] { return RequestClientExit(78); }));  // not published
  EXPECT_EQ(client.messages(), (QList<std::pair<quint32, quint32>>{{77u, 1468u}}));
}

}  // namespace
}  // namespace renewkit
