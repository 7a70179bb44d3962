/*
 * Keeps one own-stock table per signed-in user and lets it answer that user's requests, adding a
 * report line for list requests. `handle` fetches the table through `tableOf`, which fills it from
 * the demo data on first use, and sends what the table replies.
 */
#include "own_stock_area.h"

using namespace Qt::StringLiterals;

namespace platform_service {

namespace {

constexpr WORD kStockList = 5;

}  // namespace

testing_login::FakeSelfStockService& OwnStockArea::tableOf(const PlatformServer& server, DWORD uin) {
  // An existing table comes back as it is, with the changes made since; seeding it again would add
  // the demo stocks twice.
  const auto [it, made] = m_tables.try_emplace(uin);
  testing_login::FakeSelfStockService& table = it->second;
  if (!made) return table;
  // Everybody holds the stocks other users' lists name, so a shared-stock answer is never empty.
  for (const Account& account : server.data().accounts) {
    for (const OwnStock& stock : account.ownStocks) {
      if (account.uin == uin)
        table.stocks.push_back({stock.marketType, stock.code, stock.folder});
      else
        table.othersStocks[account.uin].emplace_back(stock.marketType, stock.code);
    }
  }
  return table;
}

bool OwnStockArea::handle(PlatformServer& server, Session& session, const Request& request) {
  if (request.header.cmd != testing_login::FakeSelfStockService::kCommand || !session.signedIn()) return false;
  testing_login::FakeSelfStockService& table = tableOf(server, session.uin);
  testing_net::CsRequest asked;
  asked.header = request.header;
  asked.body = request.body;
  const std::optional<QByteArray> answer = table.reply(asked);
  // A request the table has no answer for is left to the next area.
  if (!answer) return false;
  server.reply(session, request, *answer);
  if (request.header.subCmd == kStockList) {
    BodyReader body(request.body);
    (void)body.dword();  // the folder, always 0
    const DWORD stamp = body.dword();
    server.report(u"own-stocks %1 stamp %2 %3"_s.arg(session.uin)
                      .arg(stamp)
                      .arg(stamp == table.stockTimeStamp ? u"current"_s : u"sent %1"_s.arg(table.stocks.size())));
  }
  return true;
}

}  // namespace platform_service
