// The stock servers of the demo platform (Market and Rebuild, the fake pair of testing/stock)
// with the demo stocks as their reference list. Prints "stock tunnel market|rebuild",
// "stock reference" and "stock subscribe <indexes>" for the requests the clients send, and
// pushes quote changes on request.
#pragma once

#include <functional>

#include <QString>

#include "platform_data.h"
#include "testing/stock/fake_stock_server.h"

namespace platform_service {

// Listens on 127.0.0.1; false when either server cannot.
[[nodiscard]] bool StartStockServers(testing_stock::FakeStockServer& servers, const PlatformData& data,
                                     std::function<void(const QString&)> report);

// Pushes a new last price (thousandths) of the stock with this index to the Market server's
// client, with the change against its previous close; false for an index the data lacks.
bool PushQuote(testing_stock::FakeStockServer& servers, const PlatformData& data, DWORD index, DWORD price);

}  // namespace platform_service
