/*
 * Keeps an account's message history in an SQLite file. Opening prepares the tables and starts a
 * transaction that stays open, so changes collect until Flush or close commits them. Statements
 * given as fixed text through Exec are compiled once and kept until close, while selects and
 * statements built at run time are compiled for each call. Errors from SQLite pass through to the
 * caller, except in the destructor and in NextRecordId.
 */
#include "history_db.h"

#include <QCryptographicHash>

#include "storage/sqlite.h"

using namespace Qt::StringLiterals;

namespace history {

namespace {

// The tables as the history has always created them; the constraint of t_MsgAspect is named
// after the table.
const char kCreateStorage[] =
    "create table t_MsgStorage (f_AspectName\t\t\tvarchar(260) PRIMARY KEY,f_AspectData\t\t\tvarchar(1024),"
    "f_Reserve1\t\t\t\tvarchar(260),f_Reserve2\t\t\t\tvarchar(260));";
// The two-column key allows the same list key under several aspects, but once under each.
const char kCreateAspect[] =
    "create table t_MsgAspect (f_AspectName\t\t\tvarchar(260),f_RecordListKey\t\tint,f_RecordListName\t\t"
    "varchar(260),f_RecordListData\t\tvarchar(1024),f_Reserve1\t\t\t\tvarchar(260),f_Reserve2\t\t\t\tvarchar(260),"
    "CONSTRAINT t_MsgAspect PRIMARY KEY (f_AspectName,f_RecordListKey));";
const char kIndexAspect[] = "create index index_t_MsgAspect_f_AR on t_MsgAspect(f_AspectName,f_RecordListKey) ";
// An INTEGER PRIMARY KEY is SQLite's own row number, so finding the highest f_ID for NextRecordId
// needs no scan of the table.
const char kCreateRecord[] =
    "create table t_MsgRecord (f_ID\tINTEGER PRIMARY KEY,f_AspectName\t\tvarchar(260),f_RecordListKey\tint default 0,"
    "f_MsgPack\t\t\tvarchar(1024),f_Extrainfo\t\tvarchar(260),f_AtTime\t\t\tint default 0,f_MsgText\t\t\t"
    "varchar(1024),f_IsSelfMsg\t\tint default 0,f_SenderUin\t\tint default 0,f_RecieverUin\t\tint default 0,"
    "f_Reserve1\t\t\tvarchar(260),f_Reserve2\t\t\tvarchar(260),f_Reserve3\t\t\tvarchar(260),"
    "f_Reserve4\t\t\tvarchar(260));";
const char kIndexRecord[] = "create index index_t_MsgRecord_f_ID on t_MsgRecord(f_ID) ";

template <typename Values>
void BindAll(CppSQLite3Statement& statement, const Values& values) {
  // SQLite numbers its parameters from 1, not 0.
  int index = 1;
  for (const Value& value : values) {
    if (const LONG* number = std::get_if<LONG>(&value))
      statement.bind(index, int(*number));
    else
      statement.bind(index, std::get<QString>(value).toUtf8().constData());
    ++index;
  }
}

template <typename Values>
CppSQLite3Statement Prepare(CppSQLite3DB& db, const QByteArray& sql, const Values& values) {
  CppSQLite3Statement statement = db.compileStatement(sql.constData());
  BindAll(statement, values);
  return statement;
}

// Reads the whole result into memory before returning, so no select is still running when the
// caller goes on to change the tables.
template <typename Values>
std::vector<QStringList> Rows(CppSQLite3DB& db, const QByteArray& sql, const Values& values) {
  CppSQLite3Statement statement = Prepare(db, sql, values);
  CppSQLite3Query query = statement.execQuery();
  std::vector<QStringList> out;
  const int columns = query.numFields();
  while (!query.eof()) {
    QStringList row;
    for (int c = 0; c < columns; ++c) {
      // SQL NULL arrives as a null pointer. It still adds an entry, so column positions in the row
      // stay right.
      const char* text = query.fieldValue(c);
      row.append(text ? QString::fromUtf8(text) : QString(u""_s));
    }
    out.push_back(row);
    query.nextRow();
  }
  return out;
}

}  // namespace

HistoryDb::HistoryDb() : m_db(std::make_unique<CppSQLite3DB>()) {}

HistoryDb::~HistoryDb() {
  // An exception leaving a destructor would end the program, so a failed close is swallowed here.
  try {
    close();
  } catch (const CppSQLite3Exception&) {
  }
}

void HistoryDb::open(const QString& path, const QString& key) {
  // Processes that open the same file share one lock; the name is stable per file.
  const QByteArray lock = "ZVHistory." + QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex();
  m_db->open(path.toUtf8().constData(), false, lock.constData(), key.isEmpty() ? nullptr : key.toUtf8().constData());
  m_path = path;
  // Forgets the number of a file opened earlier, so the next record number is read from this one.
  m_nextId = -1;
  // The journal mode cannot be switched to WAL inside a transaction, so this comes before
  // BeginTrans. If a step fails, the file is closed again and m_open stays false.
  try {
    m_db->execDML("PRAGMA journal_mode=WAL;");
    // The log is emptied into the file at commits; past this size it is cut back, so the
    // pages of one large batch do not stay on disk beside the file for good.
    m_db->execDML("PRAGMA journal_size_limit=4194304;");
    if (!m_db->tableExists(kStorageTable)) m_db->execDML(kCreateStorage);
    if (!m_db->tableExists(kAspectTable)) {
      m_db->execDML(kCreateAspect);
      m_db->execDML(kIndexAspect);
    }
    if (!m_db->tableExists(kRecordTable)) {
      m_db->execDML(kCreateRecord);
      m_db->execDML(kIndexRecord);
    }
  } catch (const CppSQLite3Exception&) {
    m_db->close();
    throw;
  }
  (void)m_db->BeginTrans();
  m_open = true;
}

void HistoryDb::close() {
  if (!m_open) return;
  // Cleared first, so a second close does nothing even if a later step throws. The compiled
  // statements must go before the connection they belong to.
  m_open = false;
  m_statements.clear();
  (void)m_db->CommitTrans();
  m_db->close();
}

void HistoryDb::Flush() {
  if (!m_open) return;
  (void)m_db->CommitTrans();
  (void)m_db->BeginTrans();
}

// The key is the statement's text, not its address. If compiling throws, the entry stays empty and
// the next call tries again. The reference holds until close clears the map.
CppSQLite3Statement& HistoryDb::Compiled(const char* sql) {
  std::unique_ptr<CppSQLite3Statement>& statement = m_statements[sql];
  if (!statement) statement = std::make_unique<CppSQLite3Statement>(m_db->compileStatement(sql));
  return *statement;
}

int HistoryDb::Exec(const char* sql, std::initializer_list<Value> values) {
  if (!m_open) return Prepare(*m_db, QByteArray(sql), values).execDML();  // fails as a closed file does
  CppSQLite3Statement& statement = Compiled(sql);
  // SQLite keeps bound values across a reset, so pass one value per parameter; a shorter list
  // would run with values left from the call before.
  BindAll(statement, values);
  return statement.execDML();  // which resets the statement, on failure too
}

int HistoryDb::Exec(const QString& sql, const std::vector<Value>& values) {
  return Prepare(*m_db, sql.toUtf8(), values).execDML();
}

std::vector<QStringList> HistoryDb::Query(const char* sql, std::initializer_list<Value> values) {
  return Rows(*m_db, QByteArray(sql), values);
}

std::vector<QStringList> HistoryDb::Query(const QString& sql, const std::vector<Value>& values) {
  return Rows(*m_db, sql.toUtf8(), values);
}

// Gives the number without reserving it: until RecordAdded is called, the same one comes back. An
// empty table yields one NULL row, which reads as 0 and gives 1; a highest f_ID of 41 gives 42.
// After a failure the next call reads again.
LONG HistoryDb::NextRecordId() {
  if (m_nextId >= 0) return m_nextId;
  try {
    const auto result = Query("select max(f_ID) from t_MsgRecord ;");
    m_nextId = (result.empty() ? 0 : ToLong(result.front().value(0))) + 1;
  } catch (const CppSQLite3Exception&) {
    m_nextId = -1;
  }
  return m_nextId;
}

QString toHex(const QByteArray& bytes) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  QString text(bytes.size() * 2, Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  // The uchar casts keep bytes from 0x80 up from turning into negative indexes; byte 0xAB gives
  // "AB".
  for (const char c : bytes) {
    *out++ = kDigits[uchar(c) >> 4];
    *out++ = kDigits[uchar(c) & 0xF];
  }
  return text;
}

QByteArray FromHex(const QString& text) {
  if (text.size() % 2 != 0) return {};
  // QByteArray::fromHex skips characters that are not hex digits, so without this check damaged
  // text would decode to wrong bytes instead of nothing.
  for (const QChar c : text)
    if (!(c >= u'0' && c <= u'9') && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F')) return {};
  return QByteArray::fromHex(text.toLatin1());
}

// Parses in 64 bits and then cuts to 32, so a number stored unsigned is accepted too: 3000000000
// becomes -1294967296, the same bits. Text that is no number gives 0.
LONG ToLong(const QString& text) {
  bool ok = false;
  const qlonglong value = text.trimmed().toLongLong(&ok);
  return ok ? LONG(value) : 0;
}

}  // namespace history
