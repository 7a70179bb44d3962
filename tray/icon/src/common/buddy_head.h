// The file of a buddy's head picture, by the contact information's head index.
#pragma once

#include <QString>

#include "port/types.h"

struct IContactInfoCore;

namespace notibar {

// Empty without the contact information service.
QString BuddyHeadFile(DWORD uin, IContactInfoCore* contacts);

}  // namespace notibar
