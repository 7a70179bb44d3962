// One-to-one messages (command 9): the sender is answered at once, the receiver gets the
// message as push 9 now, or when it next signs in.
#pragma once

#include <map>
#include <vector>

#include "platform_server.h"

namespace platform_service {

class MessagesArea final : public Area {
 public:
  bool handle(PlatformServer& server, Session& session, const Request& request) override;
  void signedIn(PlatformServer& server, Session& session) override;
  // Delivers a message from one user to another, now or at the receiver's next sign-in.
  void deliver(PlatformServer& server, DWORD from, DWORD to, const QByteArray& message);

 private:
  struct Waiting {
    DWORD from = 0;
    QByteArray message;
  };
  std::map<DWORD, std::vector<Waiting>> m_waiting;  // by receiver
};

}  // namespace platform_service
