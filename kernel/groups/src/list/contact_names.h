// Names that group and room texts show: a contact's name (asking the contact-information
// service for users it does not know yet) and a room's name from the group's room list. The
// services are found through the caller's source.
#pragma once

#include <QString>

#include "port/types.h"
#include "shared/service_source.h"

namespace groupnames {

// "strName" of the cached contact record; else the Uin in decimal, and the contact's
// information is requested (the answer comes later).
QString ContactName(const ServiceSource& services, DWORD uin);
// "strName" of the cached contact record, or an empty text; asks for nothing.
QString KnownContactName(const ServiceSource& services, DWORD uin);
// "strRoomName" of the room in the group's room list; empty when either is unknown.
QString RoomName(const ServiceSource& services, DWORD room, DWORD group);

}  // namespace groupnames
