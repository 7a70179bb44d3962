// The head pictures the main window and its panels show: a contact's by head index, a group's
// (group 0 names the default group picture), and the head index of a contact's record.
#pragma once

#include <optional>

#include <QString>

#include "port/types.h"
#include "shared/service_source.h"

namespace homedeck {

// The head index of the contact's record, 0 when the record has none; nothing without the
// contact-information service of `services`.
std::optional<WORD> ContactHeadIndex(const ServiceSource& services, DWORD uin);
QString ContactHeadFile(const ServiceSource& services, DWORD uin, WORD headIndex);
QString GroupHeadFile(const ServiceSource& services, DWORD group);

}  // namespace homedeck
