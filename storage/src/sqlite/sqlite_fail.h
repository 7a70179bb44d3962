// The error thrown for a misuse the wrapper finds itself (no open database, a query of the
// wrong shape) rather than one the library reports.
#pragma once

#include "storage/sqlite.h"

namespace sqlite_wrapper {

[[noreturn]] inline void fail(const char* detail) { throw CppSQLite3Exception(CPPSQLITE_ERROR, detail, false); }

}  // namespace sqlite_wrapper
