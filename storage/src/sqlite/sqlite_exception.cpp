/*
 * Builds and owns the error text the wrapper throws, such as \"SQLITE_BUSY[5]: database is
 * locked\" for code 5. Each exception holds its own copy from SQLite's allocator, so copies can
 * outlive one another and sqlite3_free releases them.
 */
#include <sqlcipher/sqlite3.h>

#include "storage/sqlite.h"

namespace {
char* CopyText(const char* text) { return sqlite3_mprintf("%s", text ? text : ""); }
}  // namespace

CppSQLite3Exception::CppSQLite3Exception(int code, const char* detail, bool freeDetail)
    : m_code(code), m_message(sqlite3_mprintf("%s[%d]: %s", errorCodeAsString(code), code, detail ? detail : "")) {
  // The detail is already formatted into m_message, so it can be freed now.
  if (freeDetail && detail) sqlite3_free(const_cast<char*>(detail));
}

CppSQLite3Exception::CppSQLite3Exception(const CppSQLite3Exception& other)
    : m_code(other.m_code), m_message(CopyText(other.m_message)) {}

CppSQLite3Exception& CppSQLite3Exception::operator=(const CppSQLite3Exception& other) {
  if (this != &other) {
    // Copied before the old text is freed; the self-assignment test above keeps the source alive.
    char* message = CopyText(other.m_message);
    sqlite3_free(m_message);
    m_message = message;
    m_code = other.m_code;
  }
  return *this;
}

CppSQLite3Exception::~CppSQLite3Exception() { sqlite3_free(m_message); }

const char* CppSQLite3Exception::errorCodeAsString(int code) {
  static const char* const kNames[] = {
      "SQLITE_OK",       "SQLITE_ERROR",      "SQLITE_INTERNAL", "SQLITE_PERM",      "SQLITE_ABORT", "SQLITE_BUSY",
      "SQLITE_LOCKED",   "SQLITE_NOMEM",      "SQLITE_READONLY", "SQLITE_INTERRUPT", "SQLITE_IOERR", "SQLITE_CORRUPT",
      "SQLITE_NOTFOUND", "SQLITE_FULL",       "SQLITE_CANTOPEN", "SQLITE_PROTOCOL",  "SQLITE_EMPTY", "SQLITE_SCHEMA",
      "SQLITE_TOOBIG",   "SQLITE_CONSTRAINT", "SQLITE_MISMATCH", "SQLITE_MISUSE",    "SQLITE_NOLFS", "SQLITE_AUTH",
      "SQLITE_FORMAT",   "SQLITE_RANGE"};
  // Codes 0 to 25 index the table directly, so the order of its entries must stay as it is.
  if (code >= 0 && code < int(std::size(kNames))) return kNames[code];
  if (code == 100) return "SQLITE_ROW";
  if (code == 101) return "SQLITE_DONE";
  if (code == CPPSQLITE_ERROR) return "CPPSQLITE_ERROR";
  return "UNKNOWN_ERROR";
}
