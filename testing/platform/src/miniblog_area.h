// Micro-blog current items (command 0x2565): the demo platform has no micro-blog posts, so each
// asked user's block comes back with no item.
#pragma once

#include "platform_server.h"

namespace platform_service {

class MiniblogArea final : public Area {
 public:
  bool handle(PlatformServer& server, Session& session, const Request& request) override;
};

}  // namespace platform_service
