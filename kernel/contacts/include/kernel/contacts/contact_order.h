// The one order of contacts by name: Chinese-locale collation, contacts without a name after
// the named ones, equal names by Uin.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace ContactUtil {

// A strict weak ordering over (name, Uin) pairs.
ZV_API bool NameLess(const QString& nameA, DWORD uinA, const QString& nameB, DWORD uinB);

}  // namespace ContactUtil
