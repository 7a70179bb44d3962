// The lecture room's texts that carry names and other text from outside. Each is filled in
// one pass, so a "%1" inside a name stays as typed.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace lecture {

// A room row of the tree: "name(online/total)".
ZV_TEST_API QString RoomRowText(const QString& roomName, int online, int total);
// The gift line of the group window, before its count: " giver(uin)送给receiver(uin)gift(数量：".
ZV_TEST_API QString GiftLineText(const QString& giverName, DWORD giver, const QString& receiverName, DWORD receiver,
                                 const QString& giftName);
// The notice of a new teacher.
ZV_TEST_API QString TeacherSetText(const QString& teacherName, DWORD teacher);

}  // namespace lecture
