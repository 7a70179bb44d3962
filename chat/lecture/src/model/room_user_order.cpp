/*
 * Sorts the users of a room by a chain of criteria, each consulted only when the ones before it
 * tie. Contact status comes first and the name last; the lookups for both come from the caller and
 * may be left unset.
 */
#include "model/room_user_order.h"

#include <algorithm>
#include <optional>

namespace lecture {
namespace {

// Whether a goes before b by the first of `ranked` values either holds; nothing when neither does.
template <typename T>
std::optional<bool> ByRank(T a, T b, std::initializer_list<T> ranked) {
  // ByRank(2, 3, {1, 2, 3}) passes over 1 and returns true at 2. An unranked value goes behind
  // every ranked one, and equal values leave the decision to the next criterion.
  for (T value : ranked) {
    if (a == value && b != value) return true;
    if (b == value && a != value) return false;
    if (a == value) return std::nullopt;
  }
  return std::nullopt;
}

QString NameOf(DWORD uin, const RoomUserFacts& facts) {
  QString name = facts.contactName ? facts.contactName(uin) : QString();
  return name.isEmpty() ? QString::number(uin) : name;
}

}  // namespace

bool OrderRoomUsers(const RoomUserEntry& a, const RoomUserEntry& b, const RoomUserFacts& facts) {
  const WORD statusA = facts.contactStatus ? facts.contactStatus(a.dwGroupMemUin) : 0;
  const WORD statusB = facts.contactStatus ? facts.contactStatus(b.dwGroupMemUin) : 0;
  if (const auto online = ByRank<WORD>(statusA, statusB, {1, 2, 3})) return *online;
  const auto ownHand = [&facts](const RoomUserEntry& e) {
    return e.dwRoomUserStatus == kHandRaised && e.dwGroupMemUin == facts.selfUin;
  };
  // Only the own raised hand counts here, ahead of the roles; other raised hands wait for the
  // status ranking below.
  if (ownHand(a) != ownHand(b)) return ownHand(a);
  if (const auto role = ByRank<DWORD>(a.dwRoomUserRole, b.dwRoomUserRole, {kRoleOwner, kRoleAdmin})) return *role;
  const bool ownA = a.dwGroupMemUin == facts.selfUin;
  const bool ownB = b.dwGroupMemUin == facts.selfUin;
  if (ownA != ownB) return ownA;
  if (const auto room =
          ByRank<DWORD>(a.dwRoomUserStatus, b.dwRoomUserStatus, {kQuestionerSpeaking, kHandRaised, kListening}))
    return *room;
  // Equal names compare as neither first, so the stable sort keeps their order.
  return QString::localeAwareCompare(NameOf(a.dwGroupMemUin, facts), NameOf(b.dwGroupMemUin, facts)) < 0;
}

void SortRoomUsers(std::vector<RoomUserEntry>& users, const RoomUserFacts& facts) {
  std::ranges::stable_sort(
      users, [&facts](const RoomUserEntry& a, const RoomUserEntry& b) { return OrderRoomUsers(a, b, facts); });
}

}  // namespace lecture
