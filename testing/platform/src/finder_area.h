// The people search: a condition search (command 11, sub-command 3) finds every other account,
// whatever the conditions; the exact search (11/4) finds the account of that number or name;
// the found users' details (17/12) give their names.
#pragma once

#include "platform_server.h"

namespace platform_service {

class FinderArea final : public Area {
 public:
  bool handle(PlatformServer& server, Session& session, const Request& request) override;
};

}  // namespace platform_service
