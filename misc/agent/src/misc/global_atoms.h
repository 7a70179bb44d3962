// A process-wide table of named identifiers, counted per name: adding a name again gives the
// same identifier, and it is freed when deleted as often as it was added. Identifiers lie in
// 0xC000..0xFFFF. Main thread only.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace sundrix {

using ATOM = WORD;

// 0 when the name is empty or the table is full.
ZV_TEST_API ATOM GlobalAddAtom(const QString& name);
// Drops one use of the identifier; an unknown identifier is ignored.
ZV_TEST_API void GlobalDeleteAtom(ATOM atom);
// The identifier of a name in use, or 0.
ZV_TEST_API ATOM GlobalFindAtom(const QString& name);

}  // namespace sundrix
