// A fake pair of stock servers on 127.0.0.1 (TCP, two ephemeral ports, bodies in clear):
// Market and Rebuild answer the tunnel request (2562) with the return code, text and
// heartbeat interval the test sets and the heartbeat (2568) with an empty body, and push what
// the test asks for. Switches hold the tunnel replies back, ignore heartbeats and drop the
// connections. Runs on the thread that created it, through that thread's event loop.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "testing/net/fake_cs_server.h"

namespace testing_stock {

class FakeStockServer {
 public:
  enum Side { Market = 0, Rebuild = 1 };
  static constexpr WORD kCreateTunnel = 0x0A02;
  static constexpr WORD kHeartbeat = 0x0A08;

  FakeStockServer();
  ~FakeStockServer();
  FakeStockServer(const FakeStockServer&) = delete;
  FakeStockServer& operator=(const FakeStockServer&) = delete;

  [[nodiscard]] bool listen();
  WORD port(Side side) const;

  // The tunnel reply: a code of 0 carries the heartbeat interval, any other only the text.
  void setTunnelReply(Side side, DWORD code, const QString& text = {});
  void setHeartbeatInterval(WORD seconds) { m_heartbeatSeconds = seconds; }
  // Holds tunnel replies back until releaseTunnelReplies (or for ever).
  void holdTunnelReplies(Side side, bool hold) { m_sides[side].hold = hold; }
  void releaseTunnelReplies(Side side);
  void ignoreHeartbeats(bool ignore) { m_ignoreHeartbeats = ignore; }
  void dropConnections(Side side);
  // A push of `command` to the side's last client.
  void push(Side side, WORD command, const QByteArray& body);

  int tunnels(Side side) const { return m_sides[side].tunnels; }
  int heartbeats(Side side) const { return m_sides[side].heartbeats; }
  // The "bsTicket" of the last tunnel request.
  QString lastTicket(Side side) const { return m_sides[side].lastTicket; }
  const std::vector<testing_net::CsRequest>& requests(Side side) const;

 private:
  struct SideState {
    std::unique_ptr<testing_net::FakeCsServer> server;
    DWORD code = 0;
    QString text;
    bool hold = false;
    std::vector<testing_net::CsRequest> held;
    int tunnels = 0;
    int heartbeats = 0;
    int lastClient = 0;
    QString lastTicket;
  };

  void handle(Side side, const testing_net::CsRequest& request);
  void answerTunnel(Side side, const testing_net::CsRequest& request);

  std::array<SideState, 2> m_sides;
  WORD m_heartbeatSeconds = 60;
  bool m_ignoreHeartbeats = false;
  DWORD m_pushSeq = 0x70000000;
};

}  // namespace testing_stock
