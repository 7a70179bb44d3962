// The error thrown for a misuse the wrapper finds itself (no open database, a query of the
// wrong shape) rather than one the library reports.
#pragma once

#include "storage/sqlite.h"

namespace sqlite_wrapper {

[[noreturn]] inline void Fail(const char* detail) { throw CppSQLite3Exception(CPPSQLITE_ERROR, detail, false); }

// Runs a clean-up where no error may leave (a destructor, an assignment over an old
// statement): an error the wrapper or the library throws is dropped.
template <typename Cleanup>
void IgnoringErrors(Cleanup&& cleanup) {
  try {
    cleanup();
  } catch (const CppSQLite3Exception&) {
  }
}

}  // namespace sqlite_wrapper
