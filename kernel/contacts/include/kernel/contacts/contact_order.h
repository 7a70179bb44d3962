// The one order of contacts by name: Chinese-locale collation, contacts without a name after
// the named ones, equal names by Uin.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace ContactUtil ZV_API {

// A strict weak ordering over (name, Uin) pairs.
bool NameLess(const QString& nameA, DWORD uinA, const QString& nameB, DWORD uinB);

}  // namespace ZV_API
