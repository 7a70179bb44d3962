// The data-filter look-up's folder, replaceable by tests.
#pragma once

#include <QString>

#include "port/visibility.h"

namespace services {

// Points the look-up at `folder` instead of "DataProcessFillters" beside the program (empty
// restores it) and forgets the outcome of the one-time test of its "config.ini".
ZV_TEST_API void SetDataFilterFolderForTesting(const QString& folder);

}  // namespace services
