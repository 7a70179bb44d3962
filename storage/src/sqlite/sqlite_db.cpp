/*
 * Opens a database connection, runs SQL on it and hands out queries, tables and prepared
 * statements. Operations first enter a section of their own kind, and the ones that run whole SQL
 * texts then take the database lock, which may reach across processes. Opening and closing enter
 * all the sections before that lock, so they wait for calls still inside one. Failures leave as
 * CppSQLite3Exception, except where a method turns them into -1 or false.
 */
#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <QScopeGuard>
#include <sqlcipher/sqlite3.h>

#include "port/codepage.h"
#include "port/private_file.h"
#include "sqlite/named_lock.h"
#include "sqlite/sqlite_fail.h"
#include "storage/sqlite.h"

namespace {

using sqlite_wrapper::Fail;

constexpr size_t kMutexNameSize = 260;

std::string MutexNameFrom(const char* name) {
  if (!name) return {};
  // At most 259 bytes are kept, and \"a/b:c\" becomes \"a.b.c\". Names that differ only in
  // replaced characters therefore share one lock.
  std::string result(name, strnlen(name, kMutexNameSize - 1));
  for (char& c : result)
    if (std::strchr(" \"*/:<>?\\|", c)) c = '.';
  return result;
}

// File names with the ANSI-path flag arrive in code page 936.
std::string Utf8FileName(const char* fileName, bool ansiPath) {
  if (!ansiPath) return fileName;
  return port::FromCp936(QByteArray(fileName)).toUtf8().toStdString();
}

// Databases hold one user's data (accounts, history, settings): a new file is made readable by
// its owner only, and SQLite gives its journals the same permissions.
void CreatePrivately(const std::string& path) {
  // An empty path, \":memory:\" and a \"file:\" URI are not plain file paths, so nothing is
  // created for them.
  if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0) return;
  (void)port::CreatePrivateFile(path);
}

}  // namespace

// Five operation sections and the database lock, which is the named lock while a mutex
// name is in force and a section of its own otherwise.
struct CppSQLite3DB::Locks {
  // By index: 0 compileStatement, 1 execDML, 2 getTable, 3 compile, 4 IsAutoCommit. The mutexes
  // are recursive, so a thread may enter a section it already holds.
  std::array<std::recursive_mutex, 5> sections;
  std::recursive_mutex database;
  std::string mutexName;
  std::shared_ptr<NamedLock> named;

  void EnterAll() {
    for (auto& s : sections) s.lock();
  }
  void LeaveAll() {
    for (auto it = sections.rbegin(); it != sections.rend(); ++it) it->unlock();
  }
};

CppSQLite3DB::CppSQLite3DB() : m_locks(std::make_unique<Locks>()) {}

CppSQLite3DB::~CppSQLite3DB() {
  // Closing still takes the database lock, so the named lock is given up only afterwards.
  sqlite_wrapper::IgnoringErrors([this] { close(); });
  (void)ExitInitLock();
}

bool CppSQLite3DB::InitLock() {
  if (!m_named) return true;
  if (!m_locks->named) m_locks->named = NamedLock::open(m_locks->mutexName);
  return true;
}

bool CppSQLite3DB::Lock() {
  // UnLock repeats this test, so m_named and the named pointer must not change between a Lock and
  // its UnLock.
  if (m_named && m_locks->named)
    m_locks->named->lock();
  else
    m_locks->database.lock();
  return true;
}

bool CppSQLite3DB::UnLock() {
  if (m_named && m_locks->named)
    m_locks->named->unlock();
  else
    m_locks->database.unlock();
  return true;
}

bool CppSQLite3DB::ExitInitLock() {
  if (m_named) m_locks->named.reset();
  return true;
}

void CppSQLite3DB::open(const char* fileName, bool ansiPath, const char* mutexName, const char* key) {
  // The old connection closes under the lock in force for it, before the name below can replace
  // that lock.
  if (m_open) close();
  m_locks->EnterAll();
  const auto leave = qScopeGuard([this] { m_locks->LeaveAll(); });

  const std::string name = MutexNameFrom(mutexName);
  if (!name.empty()) {
    // A changed name drops the old lock so that InitLock opens the new one; the same name keeps
    // the lock it has.
    if (name != m_locks->mutexName) m_locks->named.reset();
    m_locks->mutexName = name;
    m_named = true;
    (void)InitLock();
  } else {
    m_named = false;
  }

  (void)Lock();
  // Declared after the section guard, so it runs first: the database lock is released before the
  // sections, also when an error is thrown.
  const auto unlock = qScopeGuard([this] { (void)UnLock(); });

  const std::string path = Utf8FileName(fileName ? fileName : "", ansiPath);
  CreatePrivately(path);
  sqlite3* db = nullptr;
  const int rc = sqlite3_open(path.c_str(), &db);
  if (rc != SQLITE_OK) {
    // SQLite can return a handle even when opening fails. Its message belongs to that handle, so
    // it is copied into the exception before the handle is closed.
    const CppSQLite3Exception error(rc, db ? sqlite3_errmsg(db) : "", false);
    sqlite3_close_v2(db);
    throw error;
  }
  if (key && *key) {
    // The key has to be set before the first read of the database. Success here does not prove the
    // key right; a wrong one shows up when a later statement reads.
    const int keyed = sqlite3_key(db, key, int(std::strlen(key)));
    if (keyed != SQLITE_OK) {
      const CppSQLite3Exception error(keyed, sqlite3_errmsg(db), false);
      sqlite3_close_v2(db);
      throw error;
    }
  }
  // The members are set only after every step that can throw, so a failed open leaves the object
  // closed.
  m_db = db;
  m_open = true;
  sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
}

void CppSQLite3DB::close() {
  m_locks->EnterAll();
  (void)Lock();
  // With statements still unfinalized, sqlite3_close_v2 puts off the real close until the last of
  // them is finalized.
  if (m_open && m_db) sqlite3_close_v2(m_db);
  m_db = nullptr;
  m_open = false;
  (void)UnLock();
  m_locks->LeaveAll();
}

void CppSQLite3DB::checkDB() const {
  if (!m_db) Fail("Database not open");
}

int CppSQLite3DB::execDML(const char* sql, bool wantChanges) {
  std::lock_guard section(m_locks->sections[1]);
  checkDB();
  (void)Lock();
  const auto unlock = qScopeGuard([this] { (void)UnLock(); });
  char* error = nullptr;
  const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
  // The message was allocated by sqlite3_exec; passing true makes the exception free it.
  if (rc != SQLITE_OK) throw CppSQLite3Exception(rc, error, true);
  // SQLite counts the rows of the latest INSERT, UPDATE or DELETE, so after another kind of
  // statement this is still the earlier count.
  return wantChanges ? sqlite3_changes(m_db) : 0;
}

sqlite3_stmt* CppSQLite3DB::compile(const char* sql) {
  std::lock_guard section(m_locks->sections[3]);
  checkDB();
  sqlite3_stmt* statement = nullptr;
  // With no tail pointer passed, only the first statement of the text is compiled and the rest is
  // ignored.
  const int rc = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
  if (rc != SQLITE_OK) throw CppSQLite3Exception(rc, sqlite3_errmsg(m_db), false);
  return statement;
}

CppSQLite3Query CppSQLite3DB::execQuery(const char* sql) {
  sqlite3_stmt* statement = compile(sql);
  // The first step happens here, so the query returned already stands on its first row or at its
  // end.
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_DONE) return CppSQLite3Query(m_db, statement, true);
  if (rc == SQLITE_ROW) return CppSQLite3Query(m_db, statement, false);
  const int code = sqlite3_finalize(statement);
  throw CppSQLite3Exception(code != SQLITE_OK ? code : rc, sqlite3_errmsg(m_db), false);
}

int CppSQLite3DB::execScalar(const char* sql) {
  CppSQLite3Table table = getTable(sql);
  if (table.numRows() == 0 || table.numFields() < 1) Fail("Invalid scalar query");
  // Values arrive as text: NULL reads as empty and gives 0, and \"42abc\" gives 42.
  return std::atoi(table.fieldValue(0));
}

CppSQLite3Table CppSQLite3DB::getTable(const char* sql) {
  std::lock_guard section(m_locks->sections[2]);
  checkDB();
  (void)Lock();
  const auto unlock = qScopeGuard([this] { (void)UnLock(); });
  char** results = nullptr;
  int rows = 0;
  int columns = 0;
  char* error = nullptr;
  const int rc = sqlite3_get_table(m_db, sql, &results, &rows, &columns, &error);
  if (rc != SQLITE_OK) {
    sqlite3_free_table(results);
    throw CppSQLite3Exception(rc, error, true);
  }
  return CppSQLite3Table(results, columns, rows);
}

CppSQLite3Statement CppSQLite3DB::compileStatement(const char* sql) {
  sqlite3_stmt* statement = compile(sql);
  std::lock_guard section(m_locks->sections[0]);
  // The section of compile() has been left by now, so a close on another thread may have come
  // between; the new statement is then finalized instead of handed out.
  if (!m_db) {
    sqlite3_finalize(statement);
    Fail("Database not open");
  }
  return CppSQLite3Statement(m_db, statement);
}

// Returns -1 on failure, for instance when a transaction is already open; the error text is
// dropped.
int CppSQLite3DB::BeginTrans(bool wantChanges) {
  try {
    return execDML("begin transaction;", wantChanges);
  } catch (const CppSQLite3Exception&) {
    return -1;
  }
}

int CppSQLite3DB::CommitTrans(bool wantChanges) {
  try {
    return execDML("commit transaction;", wantChanges);
  } catch (const CppSQLite3Exception&) {
    return -1;
  }
}

int CppSQLite3DB::RollbackTrans(bool) {
  try {
    return execDML("rollback transaction;", false);
  } catch (const CppSQLite3Exception&) {
    return -1;
  }
}

bool CppSQLite3DB::IsAutoCommit() {
  checkDB();
  std::lock_guard section(m_locks->sections[4]);
  // SQLite reports 1 outside a transaction and 0 between begin and commit or rollback.
  return sqlite3_get_autocommit(m_db) == 1;
}

// Table and column names cannot be bound; a name with a quote or bracket is refused.
namespace {
bool PlainName(const char* name) { return name && *name && std::strpbrk(name, "'\"[]`;") == nullptr; }
}  // namespace

bool CppSQLite3DB::tableExists(const char* table) {
  try {
    // The name is bound in this query, but fieldExists and getCount rely on the same check before
    // they splice it between brackets.
    if (!PlainName(table)) return false;
    CppSQLite3Statement statement =
        compileStatement("select count(*) from sqlite_master where type='table' and name=?;");
    statement.bind(1, table);
    CppSQLite3Query query = statement.execQuery();
    return !query.eof() && query.getIntField(0) > 0;
  } catch (const CppSQLite3Exception&) {
    return false;
  }
}

bool CppSQLite3DB::fieldExists(const char* table, const char* field) {
  if (!tableExists(table)) return false;
  const std::string sql = std::string("select * from [") + table + "] LIMIT 1;";
  CppSQLite3Table result = getTable(sql.c_str());
  return result.fieldExist(field) != -1;
}

// A missing table gives -1, which keeps it apart from an empty one, which gives 0.
int CppSQLite3DB::getCount(const char* table) {
  if (!tableExists(table)) return -1;
  const std::string sql = std::string("select count(*) as ct from [") + table + "] LIMIT 1;";
  CppSQLite3Table result = getTable(sql.c_str());
  const char* value = result.fieldValue(0);
  return *value ? std::atoi(value) : 0;
}

long long CppSQLite3DB::lastRowId() { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

// Takes no section or lock, because the running statement it is meant to stop may hold them. The
// caller must keep close() from running at the same time.
void CppSQLite3DB::interrupt() {
  if (m_db) sqlite3_interrupt(m_db);
}

void CppSQLite3DB::setBusyTimeout(int milliseconds) {
  // Kept even while no database is open; open() applies it to the next connection.
  m_busyTimeoutMs = milliseconds;
  if (m_db) sqlite3_busy_timeout(m_db, milliseconds);
}

const char* CppSQLite3DB::SQLiteVersion() { return SQLITE_VERSION; }
