// Queries, fetched tables and prepared statements.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include <sqlcipher/sqlite3.h>

#include "sqlite/sqlite_fail.h"
#include "storage/sqlite.h"

namespace {
using sqlite_wrapper::Fail;
using sqlite_wrapper::IgnoringErrors;
// The handle keeps the message of its latest call only, so this must follow the failed call
// directly. Being noreturn, it can end a function that returns a value.
[[noreturn]] void FailWith(int code, sqlite3* db) {
  throw CppSQLite3Exception(code, db ? sqlite3_errmsg(db) : "", false);
}
// A fetched table holds every field as text; an empty one reads as the caller's null value.
int IntOr(const char* text, int nullValue) { return *text ? std::atoi(text) : nullValue; }
double FloatOr(const char* text, double nullValue) { return *text ? std::atof(text) : nullValue; }
// The result points into the fetched table or is the caller's own null value, so it lasts only as
// long as that source.
const char* TextOr(const char* text, const char* nullValue) { return *text ? text : nullValue; }
}  // namespace

// ---------------------------------------------------------------------------------------
// CppSQLite3Query

CppSQLite3Query::CppSQLite3Query() = default;

// The column count is read once and serves the later range checks. A query that does not own its
// statement leaves finalizing to the CppSQLite3Statement that lent it.
CppSQLite3Query::CppSQLite3Query(sqlite3* db, sqlite3_stmt* statement, bool atEnd, bool ownsStatement)
    : m_db(db),
      m_statement(statement),
      m_atEnd(atEnd),
      m_columns(sqlite3_column_count(statement)),
      m_ownsStatement(ownsStatement) {}

// Copying moves the statement: the source is left with a null pointer, and its later reads throw.
// That way one statement is never finalized by two queries.
CppSQLite3Query::CppSQLite3Query(const CppSQLite3Query& other)
    : m_db(other.m_db),
      m_statement(std::exchange(other.m_statement, nullptr)),
      m_atEnd(other.m_atEnd),
      m_columns(other.m_columns),
      m_ownsStatement(other.m_ownsStatement) {}

CppSQLite3Query& CppSQLite3Query::operator=(const CppSQLite3Query& other) {
  if (this == &other) return *this;
  // The old statement goes first, and an error it still reports must not stop the assignment.
  IgnoringErrors([this] { finalize(); });
  m_db = other.m_db;
  m_statement = std::exchange(other.m_statement, nullptr);
  m_atEnd = other.m_atEnd;
  m_columns = other.m_columns;
  m_ownsStatement = other.m_ownsStatement;
  return *this;
}

CppSQLite3Query::~CppSQLite3Query() {
  IgnoringErrors([this] { finalize(); });
}

void CppSQLite3Query::finalize() {
  // A borrowed statement is only let go, not reset, so it stays where the query left it until its
  // owner resets it.
  if (!m_statement || !m_ownsStatement) {
    m_statement = nullptr;
    return;
  }
  // The pointer is cleared before the call because sqlite3_finalize destroys the statement even
  // when it returns an error; the destructor then finds nothing to finalize again.
  const int rc = sqlite3_finalize(std::exchange(m_statement, nullptr));
  if (rc != SQLITE_OK) FailWith(rc, m_db);
}

void CppSQLite3Query::CheckStatement() const {
  if (!m_statement) Fail("Null Virtual Machine pointer");
}

void CppSQLite3Query::CheckColumn(int column) const {
  CheckStatement();
  // With 3 columns the valid indexes are 0 to 2. SQLite leaves the result of reading outside them
  // undefined, so the range is checked here.
  if (column < 0 || column >= m_columns) Fail("Invalid field index requested");
}

int CppSQLite3Query::numFields() {
  CheckStatement();
  return m_columns;
}

// Matches case-sensitively, unlike the lookup in CppSQLite3Table: \"ID\" does not find \"id\". Of
// two columns with the same name the first wins, and an unknown or null name throws.
int CppSQLite3Query::fieldIndex(const char* name) {
  CheckStatement();
  if (name) {
    for (int i = 0; i < m_columns; ++i) {
      const char* column = sqlite3_column_name(m_statement, i);
      if (column && std::strcmp(column, name) == 0) return i;
    }
  }
  Fail("Invalid field name requested");
}

const char* CppSQLite3Query::fieldName(int column) {
  CheckColumn(column);
  return sqlite3_column_name(m_statement, column);
}

const char* CppSQLite3Query::fieldDeclType(int column) {
  CheckColumn(column);
  // Null for a column that is an expression, such as count(*), since only table columns have a
  // declared type.
  return sqlite3_column_decltype(m_statement, column);
}

int CppSQLite3Query::fieldDataType(int column) {
  CheckColumn(column);
  // Ask before reading the value in another type: after a conversion SQLite no longer defines what
  // this returns.
  return sqlite3_column_type(m_statement, column);
}

// Returns null for SQL NULL. The text belongs to SQLite and is good only until the next step, the
// end of the statement or a conversion of the same column.
const char* CppSQLite3Query::fieldValue(int column) {
  CheckColumn(column);
  return reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
}

const char* CppSQLite3Query::fieldValue(const char* name) { return fieldValue(fieldIndex(name)); }

int CppSQLite3Query::getIntField(int column, int nullValue) {
  // Only SQL NULL gives nullValue; text that is no number, such as 'abc', is converted by SQLite
  // to 0.
  if (fieldDataType(column) == SQLITE_NULL) return nullValue;
  return sqlite3_column_int(m_statement, column);
}

int CppSQLite3Query::getIntField(const char* name, int nullValue) { return getIntField(fieldIndex(name), nullValue); }

double CppSQLite3Query::getFloatField(int column, double nullValue) {
  if (fieldDataType(column) == SQLITE_NULL) return nullValue;
  return sqlite3_column_double(m_statement, column);
}

double CppSQLite3Query::getFloatField(const char* name, double nullValue) {
  return getFloatField(fieldIndex(name), nullValue);
}

const char* CppSQLite3Query::getStringField(int column, const char* nullValue) {
  if (fieldDataType(column) == SQLITE_NULL) return nullValue;
  return reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
}

const char* CppSQLite3Query::getStringField(const char* name, const char* nullValue) {
  return getStringField(fieldIndex(name), nullValue);
}

// A zero-length blob and SQL NULL both give a null pointer with length 0; fieldIsNull tells them
// apart if asked first.
const unsigned char* CppSQLite3Query::getBlobField(int column, int& length) {
  CheckColumn(column);
  // The blob pointer first: asking for the length afterwards keeps SQLite from converting.
  const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(m_statement, column));
  length = sqlite3_column_bytes(m_statement, column);
  return blob;
}

const unsigned char* CppSQLite3Query::getBlobField(const char* name, int& length) {
  return getBlobField(fieldIndex(name), length);
}

bool CppSQLite3Query::fieldIsNull(int column) { return fieldDataType(column) == SQLITE_NULL; }

bool CppSQLite3Query::fieldIsNull(const char* name) { return fieldIsNull(fieldIndex(name)); }

// The first row is loaded before the query is handed out, so a loop tests eof(), reads the fields
// and then calls nextRow().
bool CppSQLite3Query::eof() {
  CheckStatement();
  return m_atEnd;
}

void CppSQLite3Query::nextRow() {
  CheckStatement();
  // Call only while eof() is false: a step after the end can start the statement over.
  const int rc = sqlite3_step(m_statement);
  if (rc == SQLITE_DONE) {
    m_atEnd = true;
  } else if (rc != SQLITE_ROW) {
    // Finalize and reset both return the error of the failed step. A borrowed statement is only
    // reset because its owner still has to finalize it.
    const int code = m_ownsStatement ? sqlite3_finalize(m_statement) : sqlite3_reset(m_statement);
    // Later calls on this query now throw instead of touching the statement.
    m_statement = nullptr;
    FailWith(code != SQLITE_OK ? code : rc, m_db);
  }
}

// ---------------------------------------------------------------------------------------
// CppSQLite3Table

CppSQLite3Table::CppSQLite3Table() = default;

// Takes over an array from sqlite3_get_table: one flat list with the column names first and then
// the rows, one after another.
CppSQLite3Table::CppSQLite3Table(char** results, int columns, int rows)
    : m_columns(columns), m_rows(rows), m_results(results) {}

// Moves the array out of the source as the query copy does, and starts the new table at row 0
// whatever row the source was on.
CppSQLite3Table::CppSQLite3Table(const CppSQLite3Table& other)
    : m_columns(other.m_columns),
      m_rows(other.m_rows),
      m_currentRow(0),
      m_results(std::exchange(other.m_results, nullptr)) {}

CppSQLite3Table& CppSQLite3Table::operator=(const CppSQLite3Table& other) {
  if (this == &other) return *this;
  finalize();
  m_results = std::exchange(other.m_results, nullptr);
  m_columns = other.m_columns;
  m_rows = other.m_rows;
  m_currentRow = 0;
  return *this;
}

CppSQLite3Table::~CppSQLite3Table() { finalize(); }

void CppSQLite3Table::finalize() {
  // The array and its strings are one allocation scheme of SQLite's, so only sqlite3_free_table
  // may release them. Clearing the pointer makes a second call do nothing.
  if (m_results) sqlite3_free_table(std::exchange(m_results, nullptr));
}

void CppSQLite3Table::checkResults() const {
  if (!m_results) Fail("Null Results pointer");
}

int CppSQLite3Table::numFields() {
  checkResults();
  return m_columns;
}

int CppSQLite3Table::numRows() {
  checkResults();
  return m_rows;
}

const char* CppSQLite3Table::fieldName(int column) {
  checkResults();
  if (column < 0 || column >= m_columns) Fail("Invalid field index requested");
  return m_results[column];
}

const char* CppSQLite3Table::fieldValue(int column) {
  checkResults();
  // A bad index, or a current row past the end, reads as empty text here, whereas fieldName throws
  // for a bad index.
  if (column < 0 || column >= m_columns || m_currentRow < 0 || m_currentRow >= m_rows) return "";
  // The extra row skips the column names: with 3 columns, row 1 and column 2 give (1 + 1) * 3 + 2
  // = 8.
  const char* value = m_results[(m_currentRow + 1) * m_columns + column];
  return value ? value : "";
}

int CppSQLite3Table::fieldExist(const char* name) {
  checkResults();
  if (!name) return -1;
  for (int i = 0; i < m_columns; ++i)
    if (m_results[i] && ::strcasecmp(m_results[i], name) == 0) return i;
  return -1;
}

// An unknown name throws, while a known name on a row past the end gives empty text.
const char* CppSQLite3Table::fieldValue(const char* name) {
  const int column = fieldExist(name);
  if (column < 0) Fail("Invalid field name requested");
  return fieldValue(column);
}

// SQL NULL, an empty string and an index out of range all count as null, because fieldValue
// returns empty text for each.
bool CppSQLite3Table::fieldIsNull(int column) { return *fieldValue(column) == '\0'; }

bool CppSQLite3Table::fieldIsNull(const char* name) { return *fieldValue(name) == '\0'; }

// \"0\" gives 0 and empty text gives nullValue, so a stored empty string also reads as nullValue.
int CppSQLite3Table::getIntField(int column, int nullValue) { return IntOr(fieldValue(column), nullValue); }

int CppSQLite3Table::getIntField(const char* name, int nullValue) { return IntOr(fieldValue(name), nullValue); }

double CppSQLite3Table::getFloatField(int column, double nullValue) { return FloatOr(fieldValue(column), nullValue); }

double CppSQLite3Table::getFloatField(const char* name, double nullValue) {
  return FloatOr(fieldValue(name), nullValue);
}

const char* CppSQLite3Table::getStringField(int column, const char* nullValue) {
  return TextOr(fieldValue(column), nullValue);
}

const char* CppSQLite3Table::getStringField(const char* name, const char* nullValue) {
  return TextOr(fieldValue(name), nullValue);
}

bool CppSQLite3Table::eof() {
  checkResults();
  return m_currentRow >= m_rows;
}

bool CppSQLite3Table::nextRow() {
  checkResults();
  ++m_currentRow;
  // True even when the step leaves the last row, so a loop must end on eof().
  return true;
}

void CppSQLite3Table::setRow(int row) {
  checkResults();
  // A table without rows refuses every index, 0 included.
  if (row < 0 || row >= m_rows) Fail("Invalid row index requested");
  m_currentRow = row;
}

// ---------------------------------------------------------------------------------------
// CppSQLite3Statement

CppSQLite3Statement::CppSQLite3Statement() = default;

CppSQLite3Statement::CppSQLite3Statement(sqlite3* db, sqlite3_stmt* statement) : m_db(db), m_statement(statement) {}

// The statement moves to the copy; the source keeps its database handle but throws on use because
// its statement is null.
CppSQLite3Statement::CppSQLite3Statement(const CppSQLite3Statement& other)
    : m_db(other.m_db), m_statement(std::exchange(other.m_statement, nullptr)) {}

CppSQLite3Statement& CppSQLite3Statement::operator=(const CppSQLite3Statement& other) {
  if (this == &other) return *this;
  // The statement held so far is finalized before its pointer is overwritten, or it would leak.
  IgnoringErrors([this] { finalize(); });
  m_db = other.m_db;
  m_statement = std::exchange(other.m_statement, nullptr);
  return *this;
}

CppSQLite3Statement::~CppSQLite3Statement() {
  // A destructor must not throw, so an error left from the last step is dropped.
  IgnoringErrors([this] { finalize(); });
}

void CppSQLite3Statement::checkDB() const {
  if (!m_db) Fail("Database not open");
}

void CppSQLite3Statement::CheckStatement() const {
  if (!m_statement) Fail("Null Virtual Machine pointer");
}

int CppSQLite3Statement::execDML() {
  checkDB();
  CheckStatement();
  // Only a statement that finishes in one step succeeds. A SELECT with a row returns SQLITE_ROW
  // (100), the reset below returns SQLITE_OK, and the error thrown carries code 100.
  const int rc = sqlite3_step(m_statement);
  if (rc == SQLITE_DONE) {
    const int changes = sqlite3_changes(m_db);
    // Resetting makes the statement ready to run again; its bound values stay until they are
    // replaced.
    const int reset = sqlite3_reset(m_statement);
    if (reset != SQLITE_OK) FailWith(reset, m_db);
    return changes;
  }
  const int reset = sqlite3_reset(m_statement);
  FailWith(reset != SQLITE_OK ? reset : rc, m_db);
}

// The query borrows the statement, which must outlive it. No reset follows on success because the
// query still reads the current row; call reset() before binding new values or running it again,
// otherwise the next step goes on from that row.
CppSQLite3Query CppSQLite3Statement::execQuery() {
  checkDB();
  CheckStatement();
  const int rc = sqlite3_step(m_statement);
  if (rc == SQLITE_DONE) return CppSQLite3Query(m_db, m_statement, true, false);
  if (rc == SQLITE_ROW) return CppSQLite3Query(m_db, m_statement, false, false);
  const int reset = sqlite3_reset(m_statement);
  FailWith(reset != SQLITE_OK ? reset : rc, m_db);
}

namespace {
void CheckBind(int rc, const char* detail) {
  if (rc != SQLITE_OK) throw CppSQLite3Exception(rc, detail, false);
}
}  // namespace

// Parameters count from 1, and a null value binds SQL NULL. SQLITE_TRANSIENT makes SQLite copy the
// text, so the caller may release it as soon as this returns.
void CppSQLite3Statement::bind(int param, const char* value) {
  CheckStatement();
  CheckBind(sqlite3_bind_text(m_statement, param, value, -1, SQLITE_TRANSIENT), "Error binding string param");
}

void CppSQLite3Statement::bind(int param, int value) {
  CheckStatement();
  CheckBind(sqlite3_bind_int(m_statement, param, value), "Error binding int param");
}

void CppSQLite3Statement::bind(int param, long long value) {
  CheckStatement();
  CheckBind(sqlite3_bind_int64(m_statement, param, value), "Error binding int64 param");
}

void CppSQLite3Statement::bind(int param, double value) {
  CheckStatement();
  CheckBind(sqlite3_bind_double(m_statement, param, value), "Error binding double param");
}

void CppSQLite3Statement::bind(int param, const unsigned char* blob, int length) {
  CheckStatement();
  // Copied like text. A null pointer binds SQL NULL, while a valid pointer with length 0 binds an
  // empty blob.
  CheckBind(sqlite3_bind_blob(m_statement, param, blob, length, SQLITE_TRANSIENT), "Error binding blob param");
}

void CppSQLite3Statement::bind(const char* paramName, const unsigned char* blob, int length) {
  CheckStatement();
  // The name includes its prefix, as in \":data\". Indexes start at 1, so 0 means the statement
  // has no such parameter.
  const int param = sqlite3_bind_parameter_index(m_statement, paramName);
  if (param == 0) throw CppSQLite3Exception(0, "Error szParamName", false);
  bind(param, blob, length);
}

void CppSQLite3Statement::bindNull(int param) {
  CheckStatement();
  CheckBind(sqlite3_bind_null(m_statement, param), "Error binding NULL param");
}

void CppSQLite3Statement::reset() {
  CheckStatement();
  // Bound values survive a reset. The code returned is that of the last step, so an earlier
  // failure can surface here.
  const int rc = sqlite3_reset(m_statement);
  if (rc != SQLITE_OK) FailWith(rc, m_db);
}

void CppSQLite3Statement::finalize() {
  if (!m_statement) return;
  // Cleared first, so that a throw below leaves nothing for the destructor to finalize twice.
  const int rc = sqlite3_finalize(std::exchange(m_statement, nullptr));
  if (rc != SQLITE_OK) FailWith(rc, m_db);
}
