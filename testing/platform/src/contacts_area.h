// Contacts and presence: the buddy list (command 11) in the default folder (14), the
// buddies' and members' names (17), each user's profile fields (17), no black list, remarks or
// long nicknames (16), each user's verification kind for add requests (17), the statuses (6),
// and a user's own status and its push (0xFF01) to the buddies who are signed in.
#pragma once

#include <map>

#include "platform_server.h"

namespace platform_service {

class ContactsArea final : public Area {
 public:
  bool handle(PlatformServer& server, Session& session, const Request& request) override;
  void signedIn(PlatformServer& server, Session& session) override;
  void signedOut(PlatformServer& server, Session& session) override;
  // Who may add `uin`: 0 anybody, 1 after a request `uin` accepts, 2 nobody (3 asks a question).
  BYTE verificationOf(DWORD uin) const;

 private:
  // Tells every signed-in user who lists `session`'s user as a buddy its status.
  void announceStatus(PlatformServer& server, const Session& session);

  std::map<DWORD, BYTE> m_verification;  // set by the users for this run of the service
};

}  // namespace platform_service
