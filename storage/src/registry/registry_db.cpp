/*
 * Reads and writes one packed data object per domain name in an SQLite table. Both directions open
 * their own connection through CheckDBFile, which creates the table when it is missing, and close
 * it when the call ends. Names are turned into UTF-8 and bound as parameters, so their text never
 * becomes part of the SQL. Exceptions from the SQLite wrapper are caught here, logged and returned
 * as false.
 */
#include "registry/registry_db.h"

#include "log/storage_log.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "sqlite/caught_error.h"
#include "storage/file_view.h"
#include "storage/sqlite.h"

using namespace Qt::StringLiterals;

namespace RegistryDb {
namespace {

constexpr int kMaxNameBytes = 128;
// SQLite does not enforce a declared varchar length, so the real limit on names is the test in
// SaveDomain.
constexpr int kDeclaredNameLength = 136;

QString OsRootPath(const QString& path) { return QString::fromUtf16(PathAlias::OSRoot) + path; }

// The domain's row id; empty, and logged, for an empty name.
QByteArray RowId(const QString& name) {
  const QByteArray id = name.toUtf8();
  if (id.isEmpty()) StorageLog::Assert(u"PRE CHECK FAILED!"_s);
  return id;
}

// Opens the registry table of the file; false, and logged, when it cannot.
bool OpenTable(CppSQLite3DB& db, const QString& path) {
  if (CheckDBFile(db, path, kTable)) return true;
  StorageLog::Assert(u"CheckDBFile FAILED:%1"_s.arg(path));
  return false;
}

}  // namespace

bool CheckDBFile(CppSQLite3DB& db, const QString& path, const char* table) {
  try {
    // A file view path is turned into a plain file path first, since SQLite opens the file by its
    // plain name.
    const QString plain =
        StorageBase::FileView::IsFileViewFile(path) ? StorageBase::File::ConvertToPureFile(path) : path;
    const QByteArray file = plain.toUtf8();
    if (file.isEmpty() || !table || !*table) {
      StorageLog::Assert(u"file name or table name empty?!"_s);
      return false;
    }
    // On success the connection stays open in the caller's object, ready for use.
    db.open(file.constData(), false, nullptr, nullptr);
    if (!db.tableExists(table)) {
      const QByteArray create = QByteArray("create table [") + table + "] (id varchar(" +
                                QByteArray::number(kDeclaredNameLength) + ") , value BLOB);";
      (void)db.execDML(create.constData());
    }
    // The table is looked up again, so success rests on its presence and not on the result of the
    // create statement.
    if (db.tableExists(table)) return true;
    StorageLog::Assert(u"create table failed?!"_s);
    return false;
  } catch (...) {
    StorageLog::Assert(sqlite_wrapper::CaughtErrorText());
  }
  return false;
}

bool LoadDomain(const QString& path, const QString& name, IBaseData* data) {
  if (!StorageBase::File::IsFileExist(OsRootPath(path))) return true;  // nothing stored yet
  const QByteArray id = RowId(name);
  if (id.isEmpty()) return false;
  try {
    CppSQLite3DB db;
    if (!OpenTable(db, path)) return false;
    CppSQLite3Statement select = db.compileStatement("select * from [registry] where id=?;");
    select.bind(1, id.constData());
    CppSQLite3Query query = select.execQuery();
    int rows = 0;
    // The first row that unpacks ends the loop; a row that is empty or does not load is logged and
    // passed over. If no row loads, the result is still true.
    while (!query.eof()) {
      ++rows;
      int length = 0;
      const unsigned char* blob = query.getBlobField("value", length);
      if (blob && length > 0 && SUCCEEDED(data->LoadFromBytes(DWORD(length), blob))) break;
      StorageLog::Assert(u"FAILED or WRONG DATA?!"_s);
      query.nextRow();
    }
    // The count passes 1 only when an earlier row failed to load, because a good first row stops
    // the loop.
    if (rows > 1) StorageLog::Assert(u"有多少行：%1？！"_s.arg(rows));
    return true;
  } catch (...) {
    StorageLog::Assert(sqlite_wrapper::CaughtErrorText());
  }
  return false;
}

bool SaveDomain(const QString& path, const QString& name, IBaseData* data) {
  if (!data) return false;
  ComPtr<IBuffer> packed;
  DWORD size = 0;
  BYTE* bytes = nullptr;
  // Packing comes before the database is opened, so an object that packs to nothing leaves the
  // stored row as it was.
  if (FAILED(data->SaveToBuffer(packed.Put())) || !packed || FAILED(packed->GetSize(&size)) || size == 0 ||
      FAILED(packed->GetData(&bytes)) || !bytes)
    return false;
  const QByteArray id = RowId(name);
  if (id.isEmpty()) return false;
  // The limit counts UTF-8 bytes, not characters: 50 Chinese characters of 3 bytes each make 150
  // and are refused.
  if (id.size() > kMaxNameBytes) {
    StorageLog::Assert(u"DOMAIN NAME:%1 TOO LONG!"_s.arg(name));
    return false;
  }
  try {
    CppSQLite3DB db;
    if (!OpenTable(db, path)) return false;
    (void)db.BeginTrans();
    // The table is created without a unique key on id, so an insert alone would add a second row
    // for the name. Delete and insert belong to one transaction, which makes the replacement take
    // effect as a whole at commit.
    CppSQLite3Statement remove = db.compileStatement("delete from [registry] where id=?;");
    remove.bind(1, id.constData());
    (void)remove.execDML();
    CppSQLite3Statement insert = db.compileStatement("insert into [registry] values(?,@paramValue);");
    insert.bind(1, id.constData());
    insert.bind("@paramValue", bytes, int(size));
    (void)insert.execDML();
    insert.finalize();
    // A failed commit leaves the old row: it is a failed save, not a success.
    if (db.CommitTrans() < 0) {
      StorageLog::Assert(u"commit failed?!"_s);
      return false;
    }
    return true;
  } catch (...) {
    StorageLog::Assert(sqlite_wrapper::CaughtErrorText());
  }
  return false;
}

}  // namespace RegistryDb
