// Groups and lecture rooms (command 18): the channels and groups of a user, a group's
// information with its members and notice, several groups' summaries, the rooms of a group
// and entering one, and the members' last sign-in times (0x306).
#pragma once

#include "platform_server.h"

namespace platform_service {

class GroupsArea final : public Area {
 public:
  bool handle(PlatformServer& server, Session& session, const Request& request) override;
};

}  // namespace platform_service
