// Discussions (command 19): the list of a user's discussions and one discussion's name and
// members.
#pragma once

#include "platform_server.h"

namespace platform_service {

class DiscussionsArea final : public Area {
 public:
  bool handle(PlatformServer& server, Session& session, const Request& request) override;
};

}  // namespace platform_service
