// A launcher started with a URL hands its join-group request to the running instance and
// ends; it never starts the system.
#pragma once

#include <optional>

#include <QString>

#include "port/types.h"

namespace launcher {

inline constexpr UINT UM_ADD_TO_GROUP = 1333;
inline constexpr char16_t kFindMainWindowName[] = u"g_CLSIDAppCenter";

// The group number after "addtogroup=" (found in any letter case, cut at the first ';',
// read as a leading decimal number, 0 without digits); nullopt without the key.
std::optional<LONG> GroupNumberOf(const QString& url);

// True when the argument holds "://": the request (if any) went to the running main window,
// or nowhere when none answered, and the launcher must end.
bool HandOffUrl(const QString& argument);

}  // namespace launcher
