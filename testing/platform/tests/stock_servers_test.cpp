// The demo platform's stock servers with clients side by side: a pushed quote reaches every
// client that opened a Market tunnel, not only the one that spoke last.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>

#include <QTcpSocket>

#include "network/cs_packet_header.h"
#include "platform_data.h"
#include "stock_servers.h"
#include "testing/event_loop.h"
#include "testing/net/fake_cs_server.h"
#include "testing/stock/fake_stock_server.h"

namespace platform_service {
namespace {

using namespace Qt::StringLiterals;
using Server = testing_stock::FakeStockServer;

// A Market client with just enough of the protocol to open its tunnel and count the packets
// of one command.
class MarketClient {
 public:
  [[nodiscard]] bool openTunnel(WORD port) {
    m_socket.connectToHost(u"127.0.0.1"_s, port);
    if (!testing_support::runUntil([&] { return m_socket.state() == QAbstractSocket::ConnectedState; })) return false;
    CsPacket::Header header;
    header.cmd = Server::kCreateTunnel;
    header.seq = 1;
    m_socket.write(testing_net::FakeCsServer::buildPacket(header, QByteArray("ticket\0\0\0\0\0", 11), {}));
    return testing_support::runUntil([&] { return count(Server::kCreateTunnel) == 1; });
  }

  int count(WORD command) {
    m_pending += m_socket.readAll();
    while (m_pending.size() >= qsizetype(CsPacket::kAddressedSize)) {
      const auto* bytes = reinterpret_cast<const BYTE*>(m_pending.constData());
      const qsizetype length = qsizetype(CsPacket::ReadDwordBE(bytes + CsPacket::kLengthOffset));
      if (length <= 0 || m_pending.size() < length) break;
      CsPacket::Header header;
      if (CsPacket::ReadHeader(bytes, std::size_t(length), header)) ++m_counts[header.cmd];
      m_pending.remove(0, length);
    }
    return m_counts[command];
  }

 private:
  QTcpSocket m_socket;
  QByteArray m_pending;
  std::map<WORD, int> m_counts;
};

TEST(DemoStockServers, APushedQuoteReachesEveryClientSideBySide) {
  QString error;
  const auto demo = LoadPlatformData(QStringLiteral(ZV_DEMO_PLATFORM), &error);
  ASSERT_TRUE(demo) << error.toStdString();
  Server servers;
  ASSERT_TRUE(StartStockServers(servers, *demo, [](const QString&) {}));
  std::array<MarketClient, 2> clients;
  for (MarketClient& client : clients) ASSERT_TRUE(client.openTunnel(servers.port(Server::Market)));

  const DemoStock& stock = demo->stocks.front();
  ASSERT_TRUE(PushQuote(servers, *demo, stock.index, stock.preClose + 10));
  for (MarketClient& client : clients)
    EXPECT_TRUE(testing_support::runUntil([&] { return client.count(Server::kMarketDataPush) == 1; }));
  EXPECT_FALSE(PushQuote(servers, *demo, 9999, 1000)) << "a stock the data lacks";
}

}  // namespace
}  // namespace platform_service
