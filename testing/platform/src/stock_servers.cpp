/*
 * Feeds the fake stock server pair from the demo data and turns its requests into report lines.
 * Starting copies the stocks into the reference list, installs the request handler and then
 * listens; pushing a quote looks the stock up in the same data and sends one message worked out
 * from its previous close.
 */
#include "stock_servers.h"

#include <algorithm>

#include <QDate>
#include <QStringList>

#include "testing/stock/fast_writer.h"

using namespace Qt::StringLiterals;

namespace platform_service {

bool StartStockServers(testing_stock::FakeStockServer& servers, const PlatformData& data,
                       std::function<void(const QString&)> report) {
  using Server = testing_stock::FakeStockServer;
  std::vector<Server::Stock> stocks;
  for (const DemoStock& s : data.stocks) {
    Server::Stock stock;
    stock.index = s.index;
    stock.code = s.code.toUtf8();
    stock.marketType = s.marketType;
    stock.name = s.name;
    stock.spell = s.spell.toUtf8();
    stock.preClose = s.preClose;
    stocks.push_back(stock);
  }
  // The date becomes one number, year * 10000 + month * 100 + day.
  servers.setReference(std::move(stocks), 1, DWORD(QDate::currentDate().toString(u"yyyyMMdd"_s).toUInt()));
  // The handler is kept by the servers object it refers to and reads the subscriptions from it, so
  // that object must stay where it is while it serves.
  servers.onRequest = [&servers, report = std::move(report)](Server::Side side, const testing_net::CsRequest& request) {
    switch (request.header.cmd) {
      case Server::kCreateTunnel:
        report(side == Server::Market ? u"stock tunnel market"_s : u"stock tunnel rebuild"_s);
        break;
      case Server::kReferenceData:
        report(u"stock reference"_s);
        break;
      case Server::kSubscribeStock: {
        QStringList indexes;
        // Only the newest subscription is reported; the check guards the access to the last
        // element of an empty list.
        if (!servers.subscriptions().empty())
          for (WORD index : servers.subscriptions().back().indexes) indexes << QString::number(index);
        report(u"stock subscribe "_s + indexes.join(u' '));
        break;
      }
      default:
        break;
    }
  };
  // Listening comes last, so the first client already finds the reference list and the handler.
  return servers.listen();
}

bool PushQuote(testing_stock::FakeStockServer& servers, const PlatformData& data, DWORD index, DWORD price) {
  const auto stock =
      std::find_if(data.stocks.begin(), data.stocks.end(), [index](const DemoStock& s) { return s.index == index; });
  if (stock == data.stocks.end()) return false;
  // Both prices are unsigned, so they are widened to signed before the subtraction and a fall
  // stays negative. From 10000 to 9900 the change is -100 and the rate -100 * 10000 / 10000 =
  // -100, that is -1.00%. A previous close of 0 gives rate 0 instead of a division by zero.
  const int64_t change = int64_t(price) - int64_t(stock->preClose);
  // Change rate in hundredths of a percent of the previous close, as the quote windows read it.
  const int64_t rate = stock->preClose ? change * 10000 / int64_t(stock->preClose) : 0;
  servers.pushMarketData(testing_stock::FastMessage(1)
                             .u(index)
                             .u(price)
                             .i(rate)
                             .i(change)
                             .u(0)
                             .u(std::max(price, stock->preClose))
                             .u(std::min(price, stock->preClose))
                             .bytes());
  return true;
}

}  // namespace platform_service
