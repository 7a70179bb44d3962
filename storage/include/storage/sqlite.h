// The SQLite wrapper through which every local database is used: a connection, a forward
// cursor, a prepared statement, a fully fetched table and the exception all of them throw.
// Texts are UTF-8. Every failure is thrown as CppSQLite3Exception by value.
#pragma once

#include <cstdint>
#include <memory>

#include "port/visibility.h"

struct sqlite3;
struct sqlite3_stmt;

inline constexpr int CPPSQLITE_ERROR = 1000;

class ZV_API CppSQLite3Exception {
 public:
  // Frees `detail` with SQLite's allocator when `freeDetail` is set.
  ZV_LOCAL CppSQLite3Exception(int code, const char* detail, bool freeDetail = true);
  ZV_LOCAL CppSQLite3Exception(const CppSQLite3Exception& other);
  ZV_LOCAL CppSQLite3Exception& operator=(const CppSQLite3Exception& other);
  ZV_LOCAL virtual ~CppSQLite3Exception();

  int errorCode() const { return m_code; }
  // "%s[%d]: %s": the code's name, the code and the detail.
  const char* errorMessage() const { return m_message; }
  ZV_LOCAL static const char* errorCodeAsString(int code);

 private:
  int m_code;
  char* m_message;
};

class ZV_API CppSQLite3Query {
 public:
  ZV_LOCAL CppSQLite3Query();
  ZV_LOCAL CppSQLite3Query(sqlite3* db, sqlite3_stmt* statement, bool atEnd, bool ownsStatement = true);
  // Copying hands the statement over; the source is left without one.
  ZV_LOCAL CppSQLite3Query(const CppSQLite3Query& other);
  ZV_LOCAL CppSQLite3Query& operator=(const CppSQLite3Query& other);
  virtual ~CppSQLite3Query();

  int numFields();
  ZV_LOCAL int fieldIndex(const char* name);
  ZV_LOCAL const char* fieldName(int column);
  ZV_LOCAL const char* fieldDeclType(int column);
  ZV_LOCAL int fieldDataType(int column);
  const char* fieldValue(int column);
  ZV_LOCAL const char* fieldValue(const char* name);
  ZV_LOCAL int getIntField(int column, int nullValue = 0);
  ZV_LOCAL int getIntField(const char* name, int nullValue = 0);
  ZV_LOCAL double getFloatField(int column, double nullValue = 0.0);
  ZV_LOCAL double getFloatField(const char* name, double nullValue = 0.0);
  ZV_LOCAL const char* getStringField(int column, const char* nullValue = "");
  ZV_LOCAL const char* getStringField(const char* name, const char* nullValue = "");
  ZV_LOCAL const unsigned char* getBlobField(int column, int& length);
  ZV_LOCAL const unsigned char* getBlobField(const char* name, int& length);
  ZV_LOCAL bool fieldIsNull(int column);
  ZV_LOCAL bool fieldIsNull(const char* name);
  bool eof();
  void nextRow();
  ZV_LOCAL void finalize();

 private:
  ZV_LOCAL void CheckStatement() const;
  ZV_LOCAL void CheckColumn(int column) const;

  mutable sqlite3* m_db = nullptr;
  mutable sqlite3_stmt* m_statement = nullptr;
  mutable bool m_atEnd = true;
  mutable int m_columns = 0;
  mutable bool m_ownsStatement = false;
};

class ZV_TEST_API CppSQLite3Table {
 public:
  CppSQLite3Table();
  CppSQLite3Table(char** results, int columns, int rows);
  // Copying hands the result over; the source is left without one.
  CppSQLite3Table(const CppSQLite3Table& other);
  CppSQLite3Table& operator=(const CppSQLite3Table& other);
  virtual ~CppSQLite3Table();

  int numFields();
  int numRows();
  const char* fieldName(int column);
  // An empty text for a null cell and for a column out of range.
  const char* fieldValue(int column);
  // Column names compare without regard to letter case.
  const char* fieldValue(const char* name);
  int fieldExist(const char* name);
  int getIntField(int column, int nullValue = 0);
  int getIntField(const char* name, int nullValue = 0);
  double getFloatField(int column, double nullValue = 0.0);
  double getFloatField(const char* name, double nullValue = 0.0);
  const char* getStringField(int column, const char* nullValue = "");
  const char* getStringField(const char* name, const char* nullValue = "");
  bool fieldIsNull(int column);
  bool fieldIsNull(const char* name);
  bool eof();
  bool nextRow();
  void setRow(int row);
  void finalize();

 private:
  void checkResults() const;

  mutable int m_columns = 0;
  mutable int m_rows = 0;
  mutable int m_currentRow = 0;
  mutable char** m_results = nullptr;
};

class ZV_API CppSQLite3Statement {
 public:
  ZV_LOCAL CppSQLite3Statement();
  ZV_LOCAL CppSQLite3Statement(sqlite3* db, sqlite3_stmt* statement);
  // Copying hands the statement over; the source is left without one.
  CppSQLite3Statement(const CppSQLite3Statement& other);
  ZV_LOCAL CppSQLite3Statement& operator=(const CppSQLite3Statement& other);
  virtual ~CppSQLite3Statement();

  // Runs the statement and resets it; the number of changed rows.
  int execDML();
  // Runs a statement that answers rows; the query steps the statement, which stays owned
  // by this object and is reset by the next reset().
  CppSQLite3Query execQuery();

  // Parameters are 1-based; texts are copied by SQLite.
  void bind(int param, const char* value);
  void bind(int param, int value);
  ZV_LOCAL void bind(int param, long long value);
  ZV_LOCAL void bind(int param, double value);
  ZV_LOCAL void bind(int param, const unsigned char* blob, int length);
  ZV_LOCAL void bind(const char* paramName, const unsigned char* blob, int length);
  ZV_LOCAL void bindNull(int param);
  ZV_LOCAL void reset();
  ZV_LOCAL void finalize();

 private:
  ZV_LOCAL void checkDB() const;
  ZV_LOCAL void CheckStatement() const;

  mutable sqlite3* m_db = nullptr;
  mutable sqlite3_stmt* m_statement = nullptr;
};

class ZV_API CppSQLite3DB {
 public:
  CppSQLite3DB();
  virtual ~CppSQLite3DB();
  CppSQLite3DB(const CppSQLite3DB&) = delete;
  CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;

  // Opens (closing an open file first). `ansiPath` converts the file name from code page
  // 936 to UTF-8. A non-empty `mutexName` shares one database lock with every process that
  // opens a database under the same name. A non-empty `key` keys the file.
  void open(const char* fileName, bool ansiPath = false, const char* mutexName = nullptr, const char* key = nullptr);
  void close();

  bool tableExists(const char* table);
  ZV_LOCAL bool fieldExists(const char* table, const char* field);
  // -1 for a missing table.
  ZV_LOCAL int getCount(const char* table);
  // Runs every statement of the text; the changed-row count when asked, else 0.
  int execDML(const char* sql, bool wantChanges = false);
  ZV_LOCAL CppSQLite3Query execQuery(const char* sql);
  ZV_LOCAL int execScalar(const char* sql);
  ZV_LOCAL CppSQLite3Table getTable(const char* sql);
  CppSQLite3Statement compileStatement(const char* sql);
  // -1 when the statement failed.
  int BeginTrans(bool wantChanges = false);
  int CommitTrans(bool wantChanges = false);
  ZV_LOCAL int RollbackTrans(bool wantChanges = false);
  ZV_LOCAL bool IsAutoCommit();
  ZV_LOCAL long long lastRowId();
  ZV_LOCAL void interrupt();
  ZV_LOCAL void setBusyTimeout(int milliseconds);
  ZV_LOCAL static const char* SQLiteVersion();

 private:
  struct Locks;

  ZV_LOCAL sqlite3_stmt* compile(const char* sql);
  ZV_LOCAL void checkDB() const;
  ZV_LOCAL bool InitLock();
  ZV_LOCAL bool Lock();
  ZV_LOCAL bool UnLock();
  ZV_LOCAL bool ExitInitLock();

  sqlite3* m_db = nullptr;
  int m_busyTimeoutMs = 60000;
  bool m_open = false;
  bool m_named = false;
  std::unique_ptr<Locks> m_locks;
};
