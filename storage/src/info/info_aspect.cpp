/*
 * Keeps one database table of packed records in memory and writes it back as a whole. Methods that
 * reach the records first call InitFromDBFile, which loads the rows once, and then work on the
 * map. Changes only set a flag; Commit later replaces all rows in one transaction. Records are
 * handed out as shared objects, so a caller that edits one in place has to call SetModified before
 * Commit will write it.
 */
#include "info/info_aspect.h"

#include <cctype>

#include <QElapsedTimer>

#include "log/storage_log.h"
#include "shared/buffer.h"
#include "sqlite/caught_error.h"
#include "storage/file_view.h"
#include "storage/sqlite.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kSlowLoadMs = 2000;
constexpr DWORD kNeverLoaded = 0xFFFFFFFF;

// Opens the aspect's database and makes sure its table exists. Table names go into the
// statements between brackets, so a name holding a bracket is refused.
bool CheckTable(CppSQLite3DB& db, const QString& filePath, const QString& table) {
  if (table.isEmpty()) return false;
  try {
    const QByteArray file = StorageBase::File::ConvertToPureFile(filePath).toUtf8();
    const QByteArray name = table.toUtf8();
    if (file.isEmpty() || name.isEmpty() || name.contains('[') || name.contains(']')) {
      StorageLog::Write(StorageLog::kLevelFailure, u"InfoAspect",
                        u"错误的文件名：%1，或表名：%2。"_s.arg(filePath, table));
      return false;
    }
    // On success the database stays open, and the caller runs its own statements on the same
    // object.
    db.open(file.constData(), false, nullptr, nullptr);
    if (!db.tableExists(name.constData()))
      (void)db.execDML(("create table [" + name + "] (id int UNIQUE , value BLOB);").constData());
    // The result of the create statement is ignored; this second look decides whether the table
    // can be used.
    if (db.tableExists(name.constData())) return true;
    StorageLog::Assert(u"create table failed?!"_s);
  } catch (...) {
    StorageLog::Assert(sqlite_wrapper::CaughtErrorText());
  }
  return false;
}

// An unsigned decimal number with optional surrounding white space and one leading '+';
// nothing else, and no wrap past 32 bits.
bool ParseId(const char* text, DWORD& id) {
  if (!text) return false;
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  if (*text == '+') ++text;
  if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
  UINT64 value = 0;
  while (std::isdigit(static_cast<unsigned char>(*text))) {
    value = value * 10 + UINT64(*text - '0');
    // Tested after each digit, so value is at most 0xFFFFFFFF before the next multiplication and
    // the 64-bit sum cannot overflow. "4294967295" passes and "4294967296" is refused.
    if (value > 0xFFFFFFFFULL) return false;
    ++text;
  }
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  // Anything left after the white space makes the text invalid: "12 " gives 12, "12a" fails.
  if (*text) return false;
  id = DWORD(value);
  return true;
}

}  // namespace

CIMInfoAspect::~CIMInfoAspect() {
  // S_FALSE means nothing was pending. Any other result, success included, means the last changes
  // were left for the destructor to write, and that is logged.
  if (Commit() != S_FALSE)
    StorageLog::Write(StorageLog::kLevelFailure, u"InfoAspect", u"%1析构时才提交！"_s.arg(m_table));
}

bool CIMInfoAspect::InitFromDBFile() {
  if (m_loaded) return true;
  QElapsedTimer timer;
  timer.start();
  try {
    CppSQLite3DB db;
    // This also creates a missing table, so a new aspect loads as empty and counts as a success.
    if (!CheckTable(db, m_filePath, m_table)) return false;
    const qint64 checkMs = timer.elapsed();
    const QByteArray select = "select *  from [" + m_table.toUtf8() + "];";
    CppSQLite3Query query = db.execQuery(select.constData());
    for (; !query.eof(); query.nextRow()) {
      DWORD id = 0;
      // ParseId accepts 4294967295 as a number, so that id needs its own test. A row skipped in
      // this loop is not in m_records, and the next successful Commit leaves it out of the table.
      if (!ParseId(query.getStringField("id", ""), id) || id == kNeverLoaded) continue;
      int length = 0;
      const unsigned char* blob = query.getBlobField("value", length);
      ComPtr<IBaseData> record;
      if (!blob || length <= 0 || !BaseData::CreateData(record.Put()) || !record ||
          FAILED(record->LoadFromBytes(DWORD(length), blob)))
        continue;
      m_records[id] = record;
    }
    // Set only after the whole loop. An exception midway leaves it false, and the next access runs
    // the load again.
    m_loaded = true;
    const qint64 totalMs = timer.elapsed();
    if (totalMs >= kSlowLoadMs)
      StorageLog::Write(StorageLog::kLevelFailure, u"性能",
                        u"DB性能警告!! %1 nTC1(%2) nTC11(%3) DB(%4|%5)"_s.arg(u"CIMInfoAspect::InitFromDBFile"_s)
                            .arg(totalMs)
                            .arg(checkMs)
                            .arg(m_filePath, m_table));
    return true;
  } catch (...) {
    StorageLog::Assert(sqlite_wrapper::CaughtErrorText());
  }
  return false;
}

HRESULT CIMInfoAspect::GetIdList(IBaseArray** ids) {
  if (!InitFromDBFile() || !ids) return E_FAIL;
  ComPtr<IBaseArray> array;
  if (!BaseData::CreateArray(array.Put()) || !array) return E_OUTOFMEMORY;
  // Reserved ids are left out of this list, although GetAllData does return their records. Both
  // pass over removed entries, whose object is null.
  for (const auto& [id, record] : m_records)
    if (record && id < INFO_ID_FIRST_RESERVED) (void)array->AddDword(id);
  *ids = array.Detach();
  return S_OK;
}

HRESULT CIMInfoAspect::GetAllData(IBaseArray** records) {
  if (!InitFromDBFile() || !records) return E_FAIL;
  ComPtr<IBaseArray> array;
  if (!BaseData::CreateArray(array.Put()) || !array) return E_OUTOFMEMORY;
  for (const auto& [id, record] : m_records)
    if (record) (void)array->AddData(record.get());
  *records = array.Detach();
  return S_OK;
}

HRESULT CIMInfoAspect::GetData(DWORD id, IBaseData** record) {
  if (!InitFromDBFile() || !record) return E_FAIL;
  const auto it = m_records.find(id);
  // Applies only to ids that have no entry. A removed id still has one, so it gives S_OK with a
  // null record, and callers have to test the pointer as well.
  if (it == m_records.end()) return E_NOTFOUND;
  *record = ComPtr<IBaseData>(it->second).Detach();
  return S_OK;
}

HRESULT CIMInfoAspect::GetOrCreateData(DWORD id, IBaseData** record) {
  if (!InitFromDBFile() || !record) return E_FAIL;
  // The lookup adds an empty slot for an unknown id, so new and removed ids take the same path and
  // get a fresh record. The aspect counts as modified only in that case.
  ComPtr<IBaseData>& held = m_records[id];
  if (!held) {
    if (!BaseData::CreateData(held.Put()) || !held) return E_OUTOFMEMORY;
    m_modified = true;
  }
  *record = ComPtr<IBaseData>(held).Detach();
  return S_OK;
}

HRESULT CIMInfoAspect::SetData(DWORD id, IBaseData* record) {
  if (!InitFromDBFile() || !record) return E_FAIL;
  ComPtr<IBaseData>& held = m_records[id];
  // Copying into the held object keeps that object in place, so pointers handed out earlier still
  // refer to the aspect's record. Without one, the caller's own object is kept and shared from
  // then on.
  if (held)
    (void)record->CopyTo(held.get());
  else
    held = record;
  m_modified = true;
  return S_OK;
}

HRESULT CIMInfoAspect::RemoveData(DWORD id) {
  if (!InitFromDBFile()) return E_FAIL;
  const auto it = m_records.find(id);
  if (it == m_records.end()) return S_FALSE;
  // The entry is emptied, not erased. Commit skips entries without an object, which is how the row
  // disappears from the table.
  it->second.reset();
  m_modified = true;
  return S_OK;
}

HRESULT CIMInfoAspect::GetReservedData(IBaseData** record) { return GetOrCreateData(INFO_ID_RESERVED, record); }

HRESULT CIMInfoAspect::RemoveAll() {
  if (!InitFromDBFile()) return E_FAIL;
  for (auto& [id, record] : m_records) record.reset();
  m_modified = true;
  return S_OK;
}

HRESULT CIMInfoAspect::SetModified() {
  m_modified = true;
  return S_OK;
}

HRESULT CIMInfoAspect::Commit() {
  if (!m_modified) return S_FALSE;
  // SetModified can raise the flag before anything was loaded. Without this load, the delete below
  // would clear the table while m_records was still empty.
  if (!InitFromDBFile()) return E_FAIL;
  try {
    CppSQLite3DB db;
    if (!CheckTable(db, m_filePath, m_table)) return S_OK;  // logged; stays modified for a later try
    const QByteArray table = m_table.toUtf8();
    // The delete and the inserts share one transaction, so an exception before CommitTrans does
    // not leave the table half written.
    if (db.BeginTrans() < 0) return E_FAIL;
    (void)db.execDML(("delete from [" + table + "];").constData());
    const QByteArray insertSql = "insert into [" + table + "] values(?, @paramValue)";
    for (const auto& [id, record] : m_records) {
      if (!record) continue;
      ComPtr<IBuffer> packed;
      DWORD size = 0;
      BYTE* bytes = nullptr;
      if (FAILED(record->SaveToBuffer(packed.Put())) || !packed || FAILED(packed->GetSize(&size)) || size == 0 ||
          FAILED(packed->GetData(&bytes)) || !bytes)
        continue;
      CppSQLite3Statement insert = db.compileStatement(insertSql.constData());
      insert.bind(1, static_cast<long long>(id));
      insert.bind("@paramValue", bytes, int(size));
      (void)insert.execDML();
      insert.finalize();
    }
    if (db.CommitTrans() < 0) return E_FAIL;
    m_modified = false;
    db.close();
    StorageLog::Write(StorageLog::kLevelInfo, u"InfoStorage",
                      u"commit [%1], %2 row(s)"_s.arg(m_table).arg(qulonglong(m_records.size())));
    return S_OK;
  } catch (...) {
    StorageLog::Assert(sqlite_wrapper::CaughtErrorText());
  }
  return E_FAIL;
}
