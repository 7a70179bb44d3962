// One account's history database: the keyed SQLite file, its three tables, one running
// transaction committed by the owner's flush, and the next record number. Every statement
// binds its values; texts are stored as UTF-8. Failures are thrown as CppSQLite3Exception
// (callers turn them into their results).
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <QString>
#include <QStringList>

#include "port/types.h"
#include "port/visibility.h"

class CppSQLite3DB;
class CppSQLite3Statement;

namespace history {

inline constexpr char kStorageTable[] = "t_MsgStorage";
inline constexpr char kAspectTable[] = "t_MsgAspect";
inline constexpr char kRecordTable[] = "t_MsgRecord";

// A bound value: a 32-bit number (stored signed, as the tables always held it) or a text.
using Value = std::variant<LONG, QString>;

class ZV_TEST_API HistoryDb {
 public:
  HistoryDb();
  ~HistoryDb();
  HistoryDb(const HistoryDb&) = delete;
  HistoryDb& operator=(const HistoryDb&) = delete;

  // Opens (creating the tables when missing), switches to WAL and begins a transaction.
  void open(const QString& path, const QString& key);
  // Commits and closes; later statements fail with "Database not open".
  void close();
  bool IsOpen() const { return m_open; }
  const QString& Path() const { return m_path; }

  // Commits the running transaction and begins the next one.
  void Flush();

  // Runs one statement with its `?` parameters bound in order; the changed-row count.
  int Exec(const char* sql, std::initializer_list<Value> values = {});
  int Exec(const QString& sql, const std::vector<Value>& values);
  // The rows of a select, each with the selected columns as texts (NULL gives "").
  std::vector<QStringList> Query(const char* sql, std::initializer_list<Value> values = {});
  std::vector<QStringList> Query(const QString& sql, const std::vector<Value>& values);

  // The f_ID of the next record: read from the table when unset. -1 when it cannot be read.
  LONG NextRecordId();
  void RecordAdded() { ++m_nextId; }

 private:
  // A statement of Exec(const char*) compiled once and reused while the file stays open.
  CppSQLite3Statement& Compiled(const char* sql);

  std::unique_ptr<CppSQLite3DB> m_db;
  std::unordered_map<std::string, std::unique_ptr<CppSQLite3Statement>> m_statements;
  QString m_path;
  bool m_open = false;
  LONG m_nextId = -1;
};

// Hexadecimal text of bytes (upper case) and back; odd or non-hex text gives nothing.
ZV_TEST_API QString toHex(const QByteArray& bytes);
QByteArray FromHex(const QString& text);
// A number read back from a column: optional white space, a sign, digits.
LONG ToLong(const QString& text);

}  // namespace history
