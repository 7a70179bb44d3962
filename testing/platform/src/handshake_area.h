// Peer connection set-up (command 22): the handshake requests, replies and cancels of one
// signed-in user go on to their addressee as pushes (0xff11 and on), the sender is
// acknowledged: code 0 once passed on, 1 when the addressee is not signed in. The listen
// addresses in them pass through the service's firewall.
#pragma once

#include "platform_server.h"

namespace platform_service {

class DirectBlocker;

class HandshakeArea final : public Area {
 public:
  explicit HandshakeArea(const DirectBlocker& firewall) : m_firewall(firewall) {}
  bool handle(PlatformServer& server, Session& session, const Request& request) override;

 private:
  const DirectBlocker& m_firewall;
};

}  // namespace platform_service
