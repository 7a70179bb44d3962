// What a storage routine logs for the exception it has caught from its SQLite work.
#pragma once

#include <QString>

#include "port/visibility.h"

namespace sqlite_wrapper {

// SQLite's message for a SQLite error, "unknown error" for anything else. Only inside a
// catch block: it reads the exception being handled.
ZV_TEST_API QString CaughtErrorText();

}  // namespace sqlite_wrapper
