/*
 * Keeps a queue of pushes for each user, numbered from 1 in the order made, so that confirming is
 * a matter of dropping from the front.
 */
#include "kept_pushes.h"

#include <utility>

namespace platform_service {

const KeptPushes::Push& KeptPushes::keep(DWORD uin, WORD code, DWORD from, QByteArray body) {
  User& user = m_users[uin];
  return user.kept.emplace_back(Push{user.nextId++, code, from, std::move(body)});
}

const std::deque<KeptPushes::Push>& KeptPushes::of(DWORD uin) const {
  static const std::deque<Push> none;
  const auto it = m_users.find(uin);
  return it == m_users.end() ? none : it->second.kept;
}

std::uint64_t KeptPushes::nextId(DWORD uin) const {
  const auto it = m_users.find(uin);
  return it == m_users.end() ? 1 : it->second.nextId;
}

void KeptPushes::confirm(DWORD uin, std::uint64_t id) {
  const auto it = m_users.find(uin);
  if (it == m_users.end()) return;
  // Ids rise along the queue: with 1, 2 and 3 kept, confirming 3 drops 1 and 2.
  std::deque<Push>& kept = it->second.kept;
  while (!kept.empty() && kept.front().id < id) kept.pop_front();
}

}  // namespace platform_service
