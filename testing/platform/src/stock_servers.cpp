#include "stock_servers.h"

#include <QDate>
#include <QStringList>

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
  servers.setReference(std::move(stocks), 1, DWORD(QDate::currentDate().toString(u"yyyyMMdd"_s).toUInt()));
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
        if (!servers.subscriptions().empty())
          for (WORD index : servers.subscriptions().back().indexes) indexes << QString::number(index);
        report(u"stock subscribe "_s + indexes.join(u' '));
        break;
      }
      default:
        break;
    }
  };
  return servers.listen();
}

}  // namespace platform_service
