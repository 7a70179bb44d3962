// Adding buddies between users (command 11): an add request (sub-command 0) reaches its target
// as a buddy notice (push 0xFF05), at once or when the target signs in; the target's answer
// (sub-command 1) goes back to the requester, and an accepted request makes the two buddies,
// each told by a notice. A target who lets anybody add them is added at once; one who lets
// nobody is refused.
#pragma once

#include <map>
#include <utility>

#include "platform_server.h"

namespace platform_service {

class ContactsArea;

class RelationsArea final : public Area {
 public:
  explicit RelationsArea(const ContactsArea& contacts) : m_contacts(contacts) {}
  bool handle(PlatformServer& server, Session& session, const Request& request) override;
  void signedIn(PlatformServer& server, Session& session) override;

 private:
  struct Asked {
    QString message;
    DWORD folder = 1;
  };
  QByteArray add(PlatformServer& server, const Session& session, DWORD target, const Request& request);
  QByteArray answer(PlatformServer& server, const Session& session, DWORD requester, const Request& request);
  void askTarget(PlatformServer& server, DWORD requester, DWORD target, const Asked& asked);

  const ContactsArea& m_contacts;
  std::map<std::pair<DWORD, DWORD>, Asked> m_asked;  // (requester, target): requests not answered yet
};

}  // namespace platform_service
