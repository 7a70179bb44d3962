// The pushes a user's client has not shown to have. The wire has no receipt for a push, so a
// push is kept from the moment it is made until a keep-alive shows that the client read past
// it, and written again at each sign-in until then (PlatformServer): a push that went into a
// connection that broke is never lost, and the client drops what it already had.
#pragma once

#include <cstdint>
#include <deque>
#include <map>

#include <QByteArray>

#include "port/types.h"

namespace platform_service {

class KeptPushes {
 public:
  struct Push {
    std::uint64_t id = 0;  // in the order made, per user
    WORD code = 0;
    DWORD from = 0;
    QByteArray body;
  };

  // Keeps a push for `uin`.
  const Push& keep(DWORD uin, WORD code, DWORD from, QByteArray body);
  // The pushes kept for `uin`, oldest first.
  const std::deque<Push>& of(DWORD uin) const;
  // The id of the next push made for `uin`: every push made until now lies below it.
  std::uint64_t nextId(DWORD uin) const;
  // The client of `uin` has every push below `id`; they are kept no longer.
  void confirm(DWORD uin, std::uint64_t id);

 private:
  struct User {
    std::deque<Push> kept;
    std::uint64_t nextId = 1;
  };
  std::map<DWORD, User> m_users;
};

}  // namespace platform_service
