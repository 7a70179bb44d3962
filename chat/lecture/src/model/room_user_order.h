// The order of the users of the current room: online before away before busy, the own raised
// hand, the owner and administrators, the own user, speaking questioners, raised hands and
// listeners, then names.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "model/lecture_records.h"
#include "port/visibility.h"

namespace lecture {

struct RoomUserFacts {
  DWORD selfUin = 0;
  std::function<WORD(DWORD uin)> contactStatus;
  std::function<QString(DWORD uin)> contactName;  // an empty name sorts as the Uin in decimal
};

ZV_TEST_API bool OrderRoomUsers(const RoomUserEntry& a, const RoomUserEntry& b, const RoomUserFacts& facts);
// Sorts stably with OrderRoomUsers.
ZV_TEST_API void SortRoomUsers(std::vector<RoomUserEntry>& users, const RoomUserFacts& facts);

}  // namespace lecture
