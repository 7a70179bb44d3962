// A fake pair of stock servers on 127.0.0.1 (TCP, two ephemeral ports, bodies in clear):
// Market and Rebuild answer the tunnel request (2562) with the return code, text and
// heartbeat interval the test sets and the heartbeat (2568) with an empty body, and push what
// the test asks for. Rebuild hands out the reference list the test sets in pages (2566) and
// minute patches chained by cookies (2567); Market takes subscriptions (2564) and answers
// with the stocks' previous close prices. Switches hold replies back, refuse commands, ignore
// heartbeats and drop the connections. Runs on the thread that created it, through that
// thread's event loop.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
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
  static constexpr WORD kSubscribeStock = 0x0A04;
  static constexpr WORD kMarketDataPush = 0x0A05;
  static constexpr WORD kReferenceData = 0x0A06;
  static constexpr WORD kPatchMinuteData = 0x0A07;
  static constexpr WORD kSubscribeDiagnoses = 0x0A0D;
  static constexpr WORD kDiagnosesPush = 0x0A0E;
  static constexpr WORD kDayKLine = 0x0A24;
  static constexpr WORD kAssetInfo = 0x0A25;
  static constexpr WORD kInfoMine = 0x0A26;

  struct Stock {
    DWORD index = 0;
    QByteArray code;
    DWORD marketType = 0;
    QString name;
    QByteArray spell;
    DWORD preClose = 0;
    uint64_t floatShare = 0;
  };
  struct Subscription {
    DWORD referenceVersion = 0;
    BYTE op = 0;
    std::vector<WORD> indexes;
  };
  // One dated entry of a stock's asset figures.
  struct Asset {
    DWORD date = 0;
    INT64 netAsset = 0;
    INT64 netProfit = 0;
  };
  struct NewsItem {
    DWORD time = 0;
    DWORD itemClass = 0;
    QString id;
    QString title;
    QString media;
  };
  struct MinuteRequest {
    WORD index = 0;
    QByteArray heldMap;
    QByteArray cookie;
  };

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
  // A market data push: two leading bytes, then the FAST messages (template 1), to every
  // client that opened a Market tunnel (clients side by side each see the quotes move).
  void pushMarketData(const QByteArray& messages);

  // The reference list, its version and trade date. A client that asks with this version
  // gets no records; any other gets the list, in pages of the count it asks for.
  void setReference(std::vector<Stock> stocks, DWORD version, DWORD tradeDate);
  // The minute patch of a stock: one reply per body (FAST messages of template 3), each but
  // the last with a cookie that asks for the next.
  void setMinutePatch(WORD index, DWORD preClose, std::vector<QByteArray> bodies);
  // A diagnosis push: two leading bytes, then the FAST messages (template 5).
  void pushDiagnoses(const QByteArray& messages);
  // A stock's day K-lines: the FAST messages (template 6) of its reply.
  void setDayKLines(WORD index, const QByteArray& messages) { m_klines[index] = messages; }
  // A stock's asset entries, suffix 1 first (at most five; missing ones are sent undated).
  void setAssets(WORD index, std::vector<Asset> entries) { m_assets[index] = std::move(entries); }
  // A stock's news items, oldest first; a request gets the newest ones after its time.
  void setNews(WORD index, std::vector<NewsItem> items) { m_news[index] = std::move(items); }
  // Answers the command with this code and text instead (0 answers normally again).
  void refuse(WORD command, DWORD code, const QString& text = {});
  // Holds the command's replies back until releaseReplies.
  void holdReplies(WORD command, bool hold);
  void releaseReplies(WORD command);

  const std::vector<Subscription>& subscriptions() const { return m_subscriptions; }
  const std::vector<MinuteRequest>& minuteRequests() const { return m_minuteRequests; }
  const std::vector<Subscription>& diagnosisSubscriptions() const { return m_diagnosisSubscriptions; }
  int referenceRequests() const { return m_referenceRequests; }

  int tunnels(Side side) const { return m_sides[side].tunnels; }
  int heartbeats(Side side) const { return m_sides[side].heartbeats; }
  // The "bsTicket" of the last tunnel request.
  QString lastTicket(Side side) const { return m_sides[side].lastTicket; }
  const std::vector<testing_net::CsRequest>& requests(Side side) const;
  // Told of every request but heartbeats, after it was handled (or held).
  std::function<void(Side, const testing_net::CsRequest&)> onRequest;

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
    std::vector<int> tunnelClients;  // in the order they opened their tunnels, each once
    QString lastTicket;
  };

  void handle(Side side, const testing_net::CsRequest& request);
  void handleRequest(Side side, const testing_net::CsRequest& request);
  void answerTunnel(Side side, const testing_net::CsRequest& request);
  void answerData(Side side, const testing_net::CsRequest& request);
  QByteArray referencePage(const QByteArray& request);
  QByteArray subscribe(const QByteArray& request);
  QByteArray minutePatch(const QByteArray& request);
  QByteArray subscribeDiagnoses(const QByteArray& request);
  QByteArray dayKLines(const QByteArray& request);
  QByteArray assets(const QByteArray& request);
  QByteArray news(const QByteArray& request);

  struct MinutePatch {
    DWORD preClose = 0;
    std::vector<QByteArray> bodies;
  };
  struct Refusal {
    DWORD code = 0;
    QString text;
  };

  std::array<SideState, 2> m_sides;
  WORD m_heartbeatSeconds = 60;
  bool m_ignoreHeartbeats = false;
  DWORD m_pushSeq = 0x70000000;
  std::vector<Stock> m_stocks;
  DWORD m_referenceVersion = 0;
  DWORD m_tradeDate = 0;
  std::map<WORD, MinutePatch> m_minutes;
  std::map<WORD, Refusal> m_refusals;
  std::map<WORD, std::vector<std::pair<Side, testing_net::CsRequest>>> m_held;
  std::map<WORD, bool> m_holding;
  std::vector<Subscription> m_subscriptions;
  std::vector<MinuteRequest> m_minuteRequests;
  std::vector<Subscription> m_diagnosisSubscriptions;
  std::map<WORD, QByteArray> m_klines;
  std::map<WORD, std::vector<Asset>> m_assets;
  std::map<WORD, std::vector<NewsItem>> m_news;
  int m_referenceRequests = 0;
};

}  // namespace testing_stock
