// Signing in and staying signed in: the session servers of the balance server (command 1),
// the pre-login (2), the login (3) with the account's password digest, the keep-alive (5),
// the service tickets (20) and the list of further servers (21, empty).
#pragma once

#include "platform_server.h"

namespace platform_service {

class LoginArea final : public Area {
 public:
  bool handle(PlatformServer& server, Session& session, const Request& request) override;

 private:
  void login(PlatformServer& server, Session& session, const Request& request);
};

}  // namespace platform_service
