// The own stocks (command 15): each user's folders, own stocks, the stocks other users hold
// and the rankings, kept for as long as the service runs (the fake login service's own-stock
// table, one per user, seeded with the user's demo own stocks). Prints "own-stocks <uin>
// stamp <stamp> sent <count>" or "... current" for each list a client asks for, with the time
// stamp the client sent.
#pragma once

#include <map>

#include "platform_server.h"
#include "testing/login/fake_self_stock_service.h"

namespace platform_service {

class OwnStockArea final : public Area {
 public:
  bool handle(PlatformServer& server, Session& session, const Request& request) override;

 private:
  testing_login::FakeSelfStockService& tableOf(const PlatformServer& server, DWORD uin);

  std::map<DWORD, testing_login::FakeSelfStockService> m_tables;
};

}  // namespace platform_service
