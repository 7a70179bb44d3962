/*
 * Runs the SQLite wrapper on real database files, with a fresh temporary folder for each test that
 * needs one. The tests fix which calls throw `CppSQLite3Exception` and which answer with a value
 * such as -1 or false. They also cover keyed files, the named lock that databases on different
 * threads share, the permissions of new files, and the helpers that turn caught errors into text
 * or drop them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include <QTemporaryDir>

#include "sqlite/caught_error.h"
#include "sqlite/sqlite_fail.h"
#include "storage/sqlite.h"

namespace {
// The string is returned by value, so `pathIn(...).c_str()` is valid only until the end of the
// full expression it stands in.
std::string pathIn(const QTemporaryDir& dir, const char* name) {
  return (dir.path() + u'/' + QLatin1String(name)).toStdString();
}
}  // namespace

TEST(SqliteWrapper, StatementsBindAndQuery) {
  QTemporaryDir dir;
  CppSQLite3DB db;
  db.open(pathIn(dir, "t.db").c_str());
  EXPECT_FALSE(db.tableExists("t"));
  // A missing table counts as -1, which keeps it apart from an empty one.
  EXPECT_EQ(db.getCount("t"), -1);
  EXPECT_EQ(db.execDML("create table t (id int, name text, value BLOB);"), 0);
  EXPECT_TRUE(db.tableExists("t"));
  EXPECT_FALSE(db.fieldExists("t", "name"));  // no rows, no column names

  CppSQLite3Statement insert = db.compileStatement("insert into t values(?, ?, @paramValue);");
  const unsigned char blob[] = {0, 1, 2, 0xFF};
  // 4294967294 is 2^32 - 2, which a signed 32-bit integer would turn into -2; the text read back
  // below shows that all the digits are kept.
  insert.bind(1, 4294967294LL);
  insert.bind(2, "O'Brien; drop table t;--");  // bound, so stored as it stands
  insert.bind("@paramValue", blob, 4);
  EXPECT_EQ(insert.execDML(), 1);
  EXPECT_THROW(insert.bind("@missing", blob, 4), CppSQLite3Exception);
  insert.finalize();
  // The same update touches one row both times; the second argument decides whether that count is
  // returned or 0.
  EXPECT_EQ(db.execDML("update t set id = id;", true), 1);
  EXPECT_EQ(db.execDML("update t set id = id;", false), 0);
  EXPECT_EQ(db.getCount("t"), 1);
  EXPECT_TRUE(db.fieldExists("t", "NAME"));

  CppSQLite3Statement select = db.compileStatement("select * from t where name=?;");
  select.bind(1, "O'Brien; drop table t;--");
  CppSQLite3Query query = select.execQuery();
  ASSERT_FALSE(query.eof());
  EXPECT_STREQ(query.getStringField("id"), "4294967294");
  int length = 0;
  const unsigned char* read = query.getBlobField("value", length);
  ASSERT_EQ(length, 4);
  EXPECT_EQ(read[3], 0xFF);
  // The row has three columns, 0 to 2, so 3 is the first index out of range.
  EXPECT_THROW(query.fieldValue(3), CppSQLite3Exception);
  CppSQLite3Query moved(query);  // the copy takes over
  EXPECT_THROW(query.eof(), CppSQLite3Exception);
  moved.nextRow();
  EXPECT_TRUE(moved.eof());

  CppSQLite3Table table = db.getTable("select id, name from t;");
  EXPECT_EQ(table.numRows(), 1);
  EXPECT_STREQ(table.fieldValue("NaMe"), "O'Brien; drop table t;--");
  // An index out of range gives an empty text for a value here but throws for a column name.
  EXPECT_STREQ(table.fieldValue(-1), "");
  EXPECT_THROW(table.fieldName(-1), CppSQLite3Exception);
  EXPECT_THROW(table.fieldValue("nope"), CppSQLite3Exception);

  EXPECT_EQ(db.BeginTrans(), 0);
  EXPECT_FALSE(db.IsAutoCommit());
  EXPECT_EQ(db.RollbackTrans(true), 0);
  // The rollback already ended the transaction; a commit without one returns -1 and does not
  // throw.
  EXPECT_EQ(db.CommitTrans(), -1);  // no transaction open

  // The query matches no row, and a scalar query needs one.
  try {
    (void)db.execScalar("select id from t where id < 0;");
    FAIL();
  } catch (const CppSQLite3Exception& e) {
    EXPECT_EQ(e.errorCode(), 1000);
    EXPECT_STREQ(e.errorMessage(), "CPPSQLITE_ERROR[1000]: Invalid scalar query");
  }
  EXPECT_STREQ(CppSQLite3Exception::errorCodeAsString(26), "UNKNOWN_ERROR");
  EXPECT_STREQ(CppSQLite3Exception::errorCodeAsString(101), "SQLITE_DONE");

  db.close();
  // On a closed database the look-up answers false, while running a statement throws.
  EXPECT_FALSE(db.tableExists("t"));
  EXPECT_THROW(db.execDML("select 1;"), CppSQLite3Exception);
}

TEST(SqliteWrapper, KeyedDatabaseNeedsItsKey) {
  QTemporaryDir dir;
  const std::string path = pathIn(dir, "keyed.db");
  {
    CppSQLite3DB db;
    db.open(path.c_str(), false, "a name/with:odd chars", "secret key");
    (void)db.execDML("create table t (v text); insert into t values('hidden');");
  }
  {
    CppSQLite3DB db;
    db.open(path.c_str());
    // Opening without the key does not fail; the error comes with the first statement that has to
    // read the file.
    EXPECT_THROW((void)db.execScalar("select count(*) from t;"), CppSQLite3Exception);
  }
  {
    CppSQLite3DB db;
    db.open(path.c_str(), false, nullptr, "wrong key");
    EXPECT_THROW((void)db.execScalar("select count(*) from t;"), CppSQLite3Exception);
  }
  CppSQLite3DB db;
  db.open(path.c_str(), false, "a name/with:odd chars", "secret key");
  EXPECT_EQ(db.execScalar("select count(*) from t;"), 1);
  db.open(path.c_str(), false, nullptr, "secret key");  // reopening closes first
  EXPECT_EQ(db.execScalar("select count(*) from t;"), 1);
}

// Every way a call can fail lets go of the database lock: another thread's database under the
// same lock name gets through afterwards.
TEST(SqliteWrapper, FailedCallsReleaseTheSharedLock) {
  using namespace std::chrono_literals;
  QTemporaryDir dir;
  const std::string path = pathIn(dir, "shared.db");
  const char* const lockName = "failed calls";
  CppSQLite3DB db;
  // Here the failure happens inside `open` itself, with the lock name already given.
  EXPECT_THROW(db.open(pathIn(dir, "missing/folder.db").c_str(), false, lockName), CppSQLite3Exception);
  db.open(path.c_str(), false, lockName);
  EXPECT_THROW(db.execDML("not a statement;"), CppSQLite3Exception);
  EXPECT_THROW(db.getTable("select * from missing;"), CppSQLite3Exception);

  // The thread gets its own copy of the path, a pointer to a string literal and the promise
  // itself, so it refers to no local of this test if it outlives it.
  std::promise<int> rows;
  std::future<int> answer = rows.get_future();
  // Detached: were the lock kept, the thread would wait for it for ever.
  std::thread([path, lockName, rows = std::move(rows)]() mutable {
    CppSQLite3DB other;
    other.open(path.c_str(), false, lockName);
    (void)other.execDML("create table t (v int); insert into t values(1);");
    rows.set_value(other.getTable("select v from t;").numRows());
  }).detach();
  // `db` is still open here, so the other thread gets through because the lock was released, not
  // because the database was closed.
  ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(answer.get(), 1);
}

TEST(SqliteWrapper, NewDatabaseAndItsJournalAreReadableByTheOwnerOnly) {
  QTemporaryDir dir;
  const std::string path = pathIn(dir, "private.db");
  // Under mask 022 a file created with SQLite's default mode would be 0644, so 0600 has to come
  // from the wrapper. The mask belongs to the whole process and is put back at the end.
  const mode_t oldMask = ::umask(022);
  {
    CppSQLite3DB db;
    db.open(path.c_str());
    (void)db.execDML("pragma journal_mode=wal; create table t (v text); insert into t values('x');");
    // Checked while the database is open, since SQLite removes the `-wal` file when the last
    // connection closes.
    for (const std::string& file : {path, path + "-wal"}) {
      struct stat info {};
      ASSERT_EQ(::stat(file.c_str(), &info), 0) << file;
      EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    }
  }
  ::umask(oldMask);
}

// A storage routine logs SQLite's own message for a SQLite error and a fixed text for anything
// else it catches.
TEST(SqliteWrapper, CaughtErrorTextNamesSqliteErrorsOnly) {
  // `CaughtErrorText` takes no argument and works on the exception being handled, so it has to be
  // called inside the handler.
  const auto textOf = [](auto thrown) {
    try {
      throw thrown;
    } catch (...) {
      return sqlite_wrapper::CaughtErrorText();
    }
  };
  EXPECT_EQ(textOf(CppSQLite3Exception(CPPSQLITE_ERROR, "no database open", false)),
            QStringLiteral("CPPSQLITE_ERROR[1000]: no database open"));
  EXPECT_EQ(textOf(std::runtime_error("disk gone")), QStringLiteral("unknown error"));
  EXPECT_EQ(textOf(7), QStringLiteral("unknown error"));
}

// Destructors and assignments finalize through this: only the wrapper's own errors are dropped.
TEST(SqliteWrapper, IgnoringErrorsDropsWrapperErrorsOnly) {
  int runs = 0;
  EXPECT_NO_THROW(sqlite_wrapper::IgnoringErrors([&] {
    ++runs;
    sqlite_wrapper::Fail("finalize failed");
  }));
  EXPECT_THROW(sqlite_wrapper::IgnoringErrors([] { throw std::runtime_error("not ours"); }), std::runtime_error);
  sqlite_wrapper::IgnoringErrors([&] { ++runs; });
  // One run ended in a dropped error and one ended normally; the lambda that threw the foreign
  // error does not count.
  EXPECT_EQ(runs, 2);
}
