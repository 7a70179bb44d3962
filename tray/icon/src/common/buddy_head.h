// The file of a buddy's head picture, by the contact information's head index.
#pragma once

#include <QString>

#include "port/types.h"
#include "shared/service_source.h"

struct IContactInfoCore;

namespace notibar {

// Empty without the contact information service; the head file is found through `services`.
QString BuddyHeadFile(const ServiceSource& services, DWORD uin, IContactInfoCore* contacts);

}  // namespace notibar
