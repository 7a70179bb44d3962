/*
 * Runs CNetDetector against real loopback sockets and checks both ends of a detection: which
 * candidate is reported and on which thread, and that destroying the detector stops delivery. One
 * candidate echoes and the other has no listener, so a correct result depends on an actual reply.
 * Results come back through the Qt event loop, so each test pumps it with runUntil or runFor
 * before it judges the outcome.
 */
#include <gtest/gtest.h>

#include <optional>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>

#include "session/net_detector.h"
#include "testing/event_loop.h"

namespace {

using testing_support::runFor;
using testing_support::runUntil;

// Kept in network byte order: the bytes in memory are 127, 0, 0, 1, which a little-endian host
// reads as 0x0100007F.
const DWORD kLoopback = qToBigEndian<quint32>(QHostAddress(QHostAddress::LocalHost).toIPv4Address());

// A session server on the loopback address that answers every packet with itself.
class EchoServer {
 public:
  EchoServer() {
    (void)m_server.listen(QHostAddress::LocalHost);
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = m_server.nextPendingConnection())
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->write(socket->readAll()); });
    });
  }
  WORD port() const { return m_server.serverPort(); }

 private:
  QTcpServer m_server;
};

// A loopback port where nothing listens.
WORD DeadPort() {
  // The local server closes when the function returns, which leaves its port number with no
  // listener.
  QTcpServer server;
  (void)server.listen(QHostAddress::LocalHost);
  return server.serverPort();
}

SessionServerRecord Server(WORD port, BYTE netType) { return {QStringLiteral("127.0.0.1"), port, kLoopback, netType}; }

TEST(NetDetector, PicksTheAnsweringServerOnTheMainThread) {
  EchoServer echo;
  ASSERT_NE(echo.port(), 0);
  CNetDetector detector(CNetDetector::Limits{2000, 2000});
  std::optional<NetDetectResult> result;
  bool onMainThread = false;
  // The dead server stands first and the net types differ, so merely taking the first entry would
  // fail the checks below.
  ASSERT_TRUE(detector.Detect({Server(DeadPort(), 2), Server(echo.port(), 1)}, [&](const NetDetectResult& r) {
    result = r;
    onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
  }));
  EXPECT_FALSE(detector.Detect({}, [](const NetDetectResult&) {}));  // one at a time
  ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
  EXPECT_TRUE(onMainThread);
  EXPECT_EQ(result->port, echo.port());
  EXPECT_EQ(result->ip, kLoopback);
  EXPECT_EQ(result->netType, 1);
  EXPECT_FALSE(detector.IsRunning());
}

TEST(NetDetector, ADetectionDroppedBeforeItsResultReachesNobody) {
  EchoServer echo;
  // Declared outside the detector's block, so the callback's reference stays valid even if a late
  // call were made.
  int calls = 0;
  {
    CNetDetector detector(CNetDetector::Limits{2000, 2000});
    ASSERT_TRUE(detector.Detect({Server(echo.port(), 1)}, [&](const NetDetectResult&) { ++calls; }));
  }             // gone while its thread still probes
  runFor(300);  // the probe answers within this; a late result must not arrive either
  EXPECT_EQ(calls, 0);
}

}  // namespace
