// The history service: opening one account's database, its aspects and records, searching
// it and exporting it as text.
#include <utility>

#include <QDateTime>

#include "common/timer.h"
#include "interfaces/contact_info.h"
#include "interfaces/recent_contacts.h"
#include "interfaces/storage_file.h"
#include "msg_log.h"
#include "msg_storage_impl.h"
#include "peer_lookups.h"
#include "shared/buffer.h"
#include "storage/file_view.h"
#include "storage/sqlite.h"

using namespace Qt::StringLiterals;

namespace history {

// The owner is null once the storage has detached itself, so a late tick does nothing.
HRESULT CFlushTimer::OnTimer(UINT id) {
  if (m_owner && id == CMsgStorage::kFlushTimerId) (void)m_owner->Flush();
  return S_OK;
}

// The timer object holds a plain pointer back to the storage, not a reference, so the two do not
// keep each other alive.
CMsgStorage::CMsgStorage(ServiceSource services) : m_services(std::move(services)), m_timer(CFlushTimer::Make(this)) {}

// Close needs the timer object to stop the timer, so it runs first. Detach then clears the back
// pointer, because the timer object is reference counted and may outlive the storage.
CMsgStorage::~CMsgStorage() {
  (void)Close();
  m_timer->Detach();
}

HRESULT CMsgStorage::OnStop() { return Close(); }

// Opening the file that is already open succeeds at once, without looking at the key and without
// dropping cached aspects. An empty path is refused before Close, so the current database stays
// open; with any other path the current one is closed even if the new one then fails to open.
HRESULT CMsgStorage::Open(BSTR path, BSTR key) {
  const QString file = ToQString(path);
  if (file.isEmpty()) return E_FAIL;
  if (m_db && m_db->IsOpen() && m_db->Path() == file) return S_OK;
  (void)Close();
  auto db = std::make_shared<HistoryDb>();
  try {
    db->open(file, ToQString(key));
  } catch (const CppSQLite3Exception& error) {
    msglog::Write(2, u"MsgStorage", u"history cannot be opened: %1"_s.arg(QString::fromUtf8(error.errorMessage())));
    return E_FAIL;
  }
  // The member is set only after open has succeeded, so a non-null m_db means a database that was
  // opened. LoadAspectNames reads through it and has to come afterwards.
  m_db = std::move(db);
  const bool loaded = LoadAspectNames();
  if (!m_timerRunning) m_timerRunning = Timer::SetTimer(kFlushIntervalMs, m_timer.get(), kFlushTimerId) != 0;
  return loaded ? S_OK : E_FAIL;
}

// Calling this again is harmless, since with no database it returns S_OK. Record lists share
// ownership of the HistoryDb, so a list still held by a caller keeps that object alive, but
// closed.
HRESULT CMsgStorage::Close() {
  m_aspects.clear();
  m_senders.clear();
  if (m_timerRunning) {
    (void)Timer::KillTimer(m_timer.get(), kFlushTimerId);
    m_timerRunning = false;
  }
  if (!m_db) return S_OK;
  // Moving the pointer out leaves m_db null before close is tried, so the storage counts as closed
  // even when close throws.
  const std::shared_ptr<HistoryDb> db = std::move(m_db);
  try {
    db->close();
  } catch (const CppSQLite3Exception&) {
    return E_FAIL;
  }
  return S_OK;
}

// Only the names are entered, each with a null aspect. A null entry means known but not yet
// loaded, and AspectOf fills it on first use.
bool CMsgStorage::LoadAspectNames() {
  m_aspects.clear();
  try {
    for (const QStringList& row : m_db->Query("select f_AspectName from t_MsgStorage ; "))
      m_aspects.emplace(row.value(0), nullptr);
    return true;
  } catch (const CppSQLite3Exception&) {
    return false;
  }
}

// The result of Load is ignored, so an aspect is returned and kept in the map even if its contents
// could not be read. Later calls return the same object without loading again.
ComPtr<CMsgAspect> CMsgStorage::AspectOf(const QString& name) {
  const auto it = m_aspects.find(name);
  if (it == m_aspects.end() || !m_db) return {};
  if (!it->second) {
    it->second = CMsgAspect::Make(m_db, name);
    (void)it->second->Load();
  }
  return it->second;
}

HRESULT CMsgStorage::CreateAspect(BSTR name, IMsgAspect** aspect) {
  if (!aspect) return E_POINTER;
  *aspect = nullptr;
  const QString text = ToQString(name);
  if (!m_db || text.isEmpty()) return E_FAIL;
  // A known name is not an error: the caller gets the existing aspect and no second row is
  // inserted.
  if (m_aspects.count(text)) {
    const ComPtr<CMsgAspect> found = AspectOf(text);
    if (!found) return E_FAIL;
    *aspect = ComPtr<IMsgAspect>(found).Detach();
    return S_OK;
  }
  const ComPtr<CMsgAspect> made = CMsgAspect::Make(m_db, text);
  m_aspects[text] = made;
  *aspect = ComPtr<IMsgAspect>(made).Detach();
  try {
    m_db->Exec("insert into t_MsgStorage(f_AspectName,f_AspectData)  values(?,?);", {text, u""_s});
    return S_OK;
  } catch (const CppSQLite3Exception&) {
    return E_FAIL;
  }
}

HRESULT CMsgStorage::GetAspectNames(IBaseArray** names) {
  if (!names) return E_POINTER;
  ComPtr<IBaseArray> out;
  if (!BaseData::CreateArray(out.Put())) return E_OUTOFMEMORY;
  for (const auto& entry : m_aspects) (void)out->AddStr(BaseData::Wide(entry.first));
  *names = out.Detach();
  return S_OK;
}

// Returns 1 for an unknown name, which callers can tell from E_FAIL. As 1 also passes SUCCEEDED,
// compare with S_OK before using the aspect, as ExportAll does.
HRESULT CMsgStorage::OpenAspect(BSTR name, IMsgAspect** aspect) {
  if (!aspect) return E_POINTER;
  *aspect = nullptr;
  const QString text = ToQString(name);
  if (!m_aspects.count(text)) return 1;
  const ComPtr<CMsgAspect> found = AspectOf(text);
  if (!found) return E_FAIL;
  *aspect = ComPtr<IMsgAspect>(found).Detach();
  return S_OK;
}

// No test of m_db is needed: names enter the map only while a database is open, and Close empties
// the map together with the pointer, so a name that was found implies a database. If removeRow is
// false the row in t_MsgStorage stays, and the next load of the names brings the aspect back,
// without its records.
HRESULT CMsgStorage::DeleteAspect(BSTR name, BOOL removeRow) {
  const QString text = ToQString(name);
  if (!m_aspects.erase(text)) return 1;
  bool ok = true;
  // Catches the exception for each statement, so one failed delete does not stop the others; a
  // single failure is enough to make the result E_FAIL.
  const auto run = [&](const char* sql) {
    try {
      m_db->Exec(sql, {text});
    } catch (const CppSQLite3Exception&) {
      ok = false;
    }
  };
  run("delete from t_MsgRecord where f_AspectName=?;");
  run("delete from t_MsgAspect where f_AspectName=?;");
  if (removeRow) run("delete from t_MsgStorage where f_AspectName=?;");
  return ok ? S_OK : E_FAIL;
}

HRESULT CMsgStorage::DeleteAllRecords() {
  if (!m_db) return E_FAIL;
  try {
    m_db->Exec("delete from t_MsgRecord ;");
    // The cached aspects hold their lists' records: read them anew.
    m_aspects.clear();
    return S_OK;
  } catch (const CppSQLite3Exception&) {
    return E_FAIL;
  }
}

// Answers 1 whether or not anything was written, so the result says nothing about success. The
// timer ignores it.
HRESULT CMsgStorage::Flush() {
  if (m_db) {
    try {
      m_db->Flush();
    } catch (const CppSQLite3Exception&) {
    }
  }
  return 1;
}

// The record is read first for two reasons: an update that matches no row raises no error, so this
// is how an unknown number is noticed, and the aspect and key found are needed to reach the cached
// copy.
HRESULT CMsgStorage::SetRecordAttributes(LONG id, IBaseData* attributes) {
  if (!attributes) return E_INVALIDARG;
  if (!m_db) return E_FAIL;
  StoredRecord record;
  try {
    if (!ReadRecord(*m_db, id, record)) return E_FAIL;
    m_db->Exec("update t_MsgRecord set f_Extrainfo = ? where f_ID = ?;", {DataToHex(attributes), id});
  } catch (const CppSQLite3Exception&) {
    return E_FAIL;
  }
  // The cached copy is replaced only if both the aspect and its list are already loaded. Otherwise
  // there is nothing stale, and the new attributes are read from the table later.
  const auto it = m_aspects.find(record.aspect);
  if (it != m_aspects.end() && it->second)
    if (CMsgRecordList* list = it->second->LoadedList(record.key)) list->UpdateCachedAttributes(id, attributes);
  return S_OK;
}

// Searching the history by message text and by sender name, reading one record by number,
// and the time of a conversation's newest message. Search texts are bound as LIKE patterns
// with '%', '_' and the escape character escaped, so they match only themselves.

namespace {

QString LikePattern(const QString& text) {
  QString escaped = text;
  // The backslash must be doubled first; done later, it would also double the ones put before '%'
  // and '_'. For example 5%_a becomes 5\%\_a, and the result is %5\%\_a%.
  escaped.replace(u'\\', u"\\\\"_s).replace(u'%', u"\\%"_s).replace(u'_', u"\\_"_s);
  return u'%' + escaped + u'%';
}

// Elements that cannot be read as a number are skipped, while a stored 0 is visited, which matters
// because the searches take key 0 to mean any list. A null array or a failed count visits nothing.
template <typename Visit>
void ForEachDword(IBaseArray* array, Visit visit) {
  UINT count = 0;
  if (!array || FAILED(array->GetCount(&count))) return;
  for (UINT i = 0; i < count; ++i)
    if (DWORD value = 0; SUCCEEDED(array->GetDword(i, &value))) visit(value);
}

// The same walk for arrays of objects: the number is taken from the given field of each member,
// and members without that field are skipped. Groups and discussions use different field names,
// hence the parameter.
template <typename Visit>
void ForEachMember(IBaseArray* members, const char16_t* key, Visit visit) {
  UINT count = 0;
  if (!members || FAILED(members->GetCount(&count))) return;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> member;
    DWORD uin = 0;
    if (SUCCEEDED(members->GetData(i, member.Put())) && member && SUCCEEDED(member->GetDword(key, &uin))) visit(uin);
  }
}

void AppendIds(const std::vector<QStringList>& rows, IBaseArray* ids) {
  for (const QStringList& row : rows) (void)ids->AddDword(DWORD(ToLong(row.value(0))));
}

}  // namespace

bool CMsgStorage::NameContains(const QString& name, const QString& text) {
  // An empty search text is contained in every string, so without this test it would match each
  // named user.
  if (name.isEmpty() || text.isEmpty()) return false;
  return name.toLower().contains(text.toLower());
}

// Rebuilds m_senders from three sources: group members, discussion members and recent contacts. A
// missing service or a failed lookup just leaves its source out. As m_senders is a set, a user who
// belongs to several groups is queried once by SearchBySender.
void CMsgStorage::MatchSenders(const QString& text) {
  using peer_lookups::ContactName;
  using peer_lookups::IsBuddy;
  m_senders.clear();
  const auto test = [&](DWORD uin, const QString& name) {
    if (NameContains(name, text)) m_senders.insert(uin);
  };
  const auto groups = FindService<IGroupMgr>(m_services);
  ComPtr<IBaseArray> groupList;
  if (groups && SUCCEEDED(groups->GetGroupList(groupList.Put())))
    ForEachDword(groupList.get(), [&](DWORD number) {
      ComPtr<IGroup> group;
      ComPtr<IBaseArray> members;
      if (SUCCEEDED(groups->GetGroup(number, group.Put())) && group && SUCCEEDED(group->GetMemberList(members.Put())))
        ForEachMember(members.get(), u"dwUin", [&](DWORD uin) { test(uin, ContactName(m_services, uin)); });
    });
  const auto discussions = FindService<IDiscussMgr>(m_services);
  ComPtr<IBaseArray> discussList;
  if (discussions && SUCCEEDED(discussions->GetDiscussList(discussList.Put())))
    ForEachDword(discussList.get(), [&](DWORD number) {
      ComPtr<IDiscuss> discussion;
      ComPtr<IBaseArray> members;
      if (SUCCEEDED(discussions->GetDiscuss(number, discussion.Put())) && discussion &&
          SUCCEEDED(discussion->GetMemberList(members.Put())))
        ForEachMember(members.get(), u"dwMemUin", [&](DWORD uin) { test(uin, ContactName(m_services, uin)); });
    });
  const auto recent = FindService<IRecentCommMgr>(m_services);
  const auto info = FindService<IContactInfoCore>(m_services);
  ComPtr<IBaseArray> recentKeys;
  if (recent && info && SUCCEEDED(recent->GetRecentKeys(RecentKind::kContact, recentKeys.Put())))
    ForEachDword(recentKeys.get(), [&](DWORD uin) {
      ComPtr<IBaseData> record;
      QString name;
      // Recent contacts who are buddies are passed over here, and the name tested comes from the
      // contact record instead of ContactName.
      if (!IsBuddy(m_services, uin) && SUCCEEDED(info->GetContactInfo(uin, 1, record.Put())) && record &&
          BaseData::GetStr(record.get(), u"strName", name))
        test(uin, name);
    });
}

// Looks up the records of each matched sender, in one of two ways. With keys, each key gives one
// query and the aspect is not used; without keys, the query runs over three fixed areas. Ids found
// before a database error stay in the array, and the result is then false.
bool CMsgStorage::SearchBySender(const QString& text, const QString& aspect, IBaseArray* keys, LONG since,
                                 IBaseArray* ids) {
  MatchSenders(text);
  try {
    for (const DWORD uin : m_senders) {
      if (keys) {
        ForEachDword(keys, [&](DWORD key) {
          QString condition;
          std::vector<Value> values;
          // Key 0 leaves out the list condition. Key 7, user 5 and since 100 give
          // "f_RecordListKey=? and f_SenderUin=? and f_AtTime>?" bound to 7, 5, 100; key 0 and
          // since 0 leave only "f_SenderUin=?". Values must be pushed in the order of their
          // placeholders.
          if (key != 0) {
            condition = u"f_RecordListKey=?"_s;
            values.push_back(LONG(key));
          }
          if (!condition.isEmpty()) condition += u" and "_s;
          condition += u"f_SenderUin=?"_s;
          values.push_back(LONG(uin));
          if (since != 0) {
            condition += u" and f_AtTime>?"_s;
            values.push_back(since);
          }
          AppendIds(m_db->Query(u"select f_ID from t_MsgRecord where "_s + condition + u';', values), ids);
        });
        continue;
      }
      QString prefix;
      std::vector<Value> values;
      // A given aspect is an additional condition beside the area, so both must hold: only the
      // area equal to it can give rows, and an aspect outside the three finds nothing by sender.
      if (!aspect.isEmpty()) {
        prefix += u"f_AspectName=? and "_s;
        values.push_back(aspect);
      }
      if (since != 0) {
        prefix += u"f_AtTime>? and "_s;
        values.push_back(since);
      }
      values.push_back(LONG(uin));
      for (const char16_t* area : {MsgAspect::kGroup, MsgAspect::kDiscuss, MsgAspect::kTempSession}) {
        // Each area starts from a fresh copy, because its name is appended as the last value.
        // Appending to the shared vector would leave more values than placeholders from the second
        // area on.
        std::vector<Value> bound = values;
        bound.push_back(QString::fromUtf16(area));
        AppendIds(
            m_db->Query(u"select f_ID from t_MsgRecord where "_s + prefix + u"f_SenderUin = ? and f_AspectName=?;"_s,
                        bound),
            ids);
      }
    }
    return true;
  } catch (const CppSQLite3Exception&) {
    return false;
  }
}

// E_FAIL is returned only for an empty text or while another search is running, and the sink is
// not added then. In all other cases the return value is S_OK and the outcome goes to the sink: -2
// with the result, or -3 with no data.
HRESULT CMsgStorage::Search(BSTR textArg, BSTR aspectArg, IBaseArray* keys, DWORD sender, DWORD, ISinkHelper* sink,
                            LONG since) {
  const QString text = ToQString(textArg);
  const QString aspect = ToQString(aspectArg);
  if (text.isEmpty() || m_searchSinks.IsBusy()) return E_FAIL;
  m_searchSinks.Add(sink);
  const auto finish = [&](LONG code, IBaseData* data) {
    m_searchSinks.Complete(code, data);
    return S_OK;
  };
  ComPtr<IBaseData> result;
  // This array is created inside the result under "arrdwID", so numbers added to it are already
  // part of what the sink receives.
  ComPtr<IBaseArray> ids;
  if (!m_db || !BaseData::CreateData(result.Put()) || FAILED(result->CreateArray(u"arrdwID", ids.Put())) || !ids)
    return finish(-3, nullptr);
  (void)SearchBySender(text, aspect, keys, since, ids.get());

  // The text search runs whether or not the search by sender succeeded, and adds to the same
  // array. Nothing here takes out a number that both of them find.
  const QString pattern = LikePattern(text);
  try {
    if (keys) {
      ForEachDword(keys, [&](DWORD key) {
        QString condition;
        std::vector<Value> values;
        // With since 100, key 7 and sender 0 the condition becomes "f_AtTime>? and
        // f_RecordListKey=? and " followed by the text match, bound to 100, 7 and the pattern. The
        // pattern goes last because its placeholder does.
        if (since != 0) {
          condition += u"f_AtTime>? and "_s;
          values.push_back(since);
        }
        if (key != 0) {
          condition += u"f_RecordListKey=? and "_s;
          values.push_back(LONG(key));
        }
        if (sender != 0) {
          condition += u"f_SenderUin=? and "_s;
          values.push_back(LONG(sender));
        }
        values.push_back(pattern);
        AppendIds(m_db->Query(u"select f_ID from t_MsgRecord where "_s + condition + u"f_MsgText like ? escape '\\';"_s,
                              values),
                  ids.get());
      });
    } else {
      // Without keys the aspect narrows the search and the sender argument is not used. An empty
      // aspect searches the text of all areas.
      QString condition;
      std::vector<Value> values;
      if (!aspect.isEmpty()) {
        condition += u"f_AspectName=? and "_s;
        // Temporary-session messages are looked for in the buddy area, and the sender test below
        // then separates the two kinds.
        values.push_back(aspect == QStringView(MsgAspect::kTempSession) ? QString::fromUtf16(MsgAspect::kBuddy)
                                                                        : aspect);
      }
      if (since != 0) {
        condition += u"f_AtTime>? and "_s;
        values.push_back(since);
      }
      values.push_back(pattern);
      // Buddy and temporary-session results are told apart by the sender the saved attributes
      // name; they come with the match, and other areas need no decoding at all.
      const bool bySender = aspect == QStringView(MsgAspect::kTempSession) || aspect == QStringView(MsgAspect::kBuddy);
      const QString columns = bySender ? u"f_ID,f_Extrainfo"_s : u"f_ID"_s;
      const auto rows = m_db->Query(
          u"select "_s + columns + u" from t_MsgRecord where "_s + condition + u"f_MsgText like ? escape '\\';"_s,
          values);
      for (const QStringList& row : rows) {
        const LONG id = ToLong(row.value(0));
        if (bySender) {
          const ComPtr<IBaseData> attributes = DataFromHex(row.value(1));
          DWORD from = 0;
          if (!attributes || FAILED(attributes->GetDword(u"dwSenderUin", &from))) from = 0;
          // A row is kept when being a buddy agrees with the area asked for. In a buddy search a
          // stranger gives false != true and is skipped; in a temporary-session search the same
          // stranger gives false != false and is kept. A record without a readable sender is
          // tested as user 0.
          if (peer_lookups::IsBuddy(m_services, from) != (aspect == QStringView(MsgAspect::kBuddy))) continue;
        }
        (void)ids->AddDword(DWORD(id));
      }
    }
  } catch (const CppSQLite3Exception&) {
    // A database error drops the numbers collected so far, those found by sender included: the
    // sink gets no partial result.
    return finish(-3, nullptr);
  }
  return finish(-2, result.get());
}

HRESULT CMsgStorage::CancelSearch() {
  if (!m_searchSinks.IsBusy()) return E_FAIL;
  m_searchSinks.Cancel();
  return S_OK;
}

// Each output may be null if it is not wanted. The returned objects are read anew and do not come
// from a list's cache, so changing them does not affect what GetRecord returns.
HRESULT CMsgStorage::GetRecordById(LONG id, BSTR* aspect, LONG* key, BSTR* listName, IIMMsgPack** pack,
                                   IBaseData** attributes) {
  if (!m_db) return E_FAIL;
  StoredRecord record;
  try {
    if (!ReadRecord(*m_db, id, record)) return E_FAIL;
    if (aspect) *aspect = ToBstr(record.aspect);
    if (key) *key = record.key;
    if (pack) *pack = ComPtr<IIMMsgPack>(record.pack).Detach();
    if (attributes) *attributes = ComPtr<IBaseData>(record.attributes).Detach();
    const auto rows =
        m_db->Query("select f_RecordListName from t_MsgAspect where f_AspectName = ? and f_RecordListKey = ?;",
                    {record.aspect, record.key});
    // A list without a row in t_MsgAspect is no error: listName is then left as the caller set it.
    if (listName && !rows.empty()) *listName = ToBstr(rows.front().value(0));
  } catch (const CppSQLite3Exception&) {
    return E_FAIL;
  }
  return S_OK;
}

// Failure is not reported: the result is S_OK throughout, and time is 0 when no database is open
// or the query fails.
HRESULT CMsgStorage::GetLastMsgTime(BSTR aspect, LONG key, LONG* time) {
  if (!time) return S_OK;
  *time = 0;
  if (!m_db) return S_OK;
  try {
    const auto rows =
        m_db->Query("select MAX(f_AtTime) as f_AtTime from t_MsgRecord where f_AspectName = ? and f_RecordListKey = ?;",
                    {ToQString(aspect), key});
    // MAX over no records still gives one row, holding NULL, so an empty conversation gets here
    // too and its value goes through ToLong.
    if (!rows.empty()) *time = ToLong(rows.front().value(0));
  } catch (const CppSQLite3Exception&) {
    *time = 0;
  }
  return S_OK;
}

// Text exports of the history: UTF-8 with a byte-order mark, CR LF line ends, one header
// line (sender, local date and time) and the message text per record.

namespace {

// WriteRecordText takes the pack first and the attributes second, so the column order here must
// stay as it is.
const char kSelectRecords[] =
    "select f_MsgPack,f_Extrainfo from t_MsgRecord where f_AspectName = ? and f_RecordListKey = ?;";

// Empty text counts as written without calling the file.
bool Write(IFile* file, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  CBuffer buffer(bytes.constData(), DWORD(bytes.size()));
  return bytes.isEmpty() || SUCCEEDED(file->Write(buffer.GetBuffer()));
}

// A new file for the export, or null; plain paths are reached through "OSRoot:".
ComPtr<IFile> CreateExportFile(const QString& path) {
  // Leading slashes are removed because the prefix stands in for the root: "/tmp/a.txt" becomes
  // "OSRoot:tmp/a.txt". A path that is empty or only slashes gives null.
  QString rest = path;
  while (rest.startsWith(u'/')) rest.remove(0, 1);
  ComPtr<IFile> file;
  if (rest.isEmpty() ||
      !StorageBase::File::CreateFileW(u"OSRoot:"_s + rest, FileOpen::Create | FileOpen::ReadWrite, file.Put()))
    return {};
  const QByteArray bom("\xEF\xBB\xBF");
  CBuffer buffer(bom.constData(), DWORD(bom.size()));
  if (FAILED(file->Write(buffer.GetBuffer()))) return {};
  return file;
}

void WriteRecordText(IFile* file, const QString& packHex, const QString& attributesHex) {
  const ComPtr<IIMMsgPack> pack = PackFromHex(packHex);
  const ComPtr<IBaseData> attributes = DataFromHex(attributesHex);
  if (!pack || !attributes) return;
  ComPtr<IBaseData> header;
  DWORD time = 0;
  // Without a readable time the record is still exported, dated at the start of the Unix epoch in
  // local time.
  if (FAILED(pack->GetFont(header.Put())) || !header || FAILED(header->GetDword(u"dwTime", &time))) time = 0;
  const QDateTime local = QDateTime::fromSecsSinceEpoch(qint64(time)).toLocalTime();
  int year = 0, month = 0, day = 0, hour = -1, minute = -1, second = -1;
  if (local.isValid()) {
    year = local.date().year();
    month = local.date().month();
    day = local.date().day();
    hour = local.time().hour();
    minute = local.time().minute();
    second = local.time().second();
  }
  QString sender;
  (void)BaseData::GetStr(attributes.get(), u"strSenderShowName", sender);
  // The arg calls apply to the date pattern alone, before the sender is joined to it, so a '%1' in
  // a display name is not taken for a placeholder. The date is not padded but the time is: month
  // 3, day 5 at 9:04:07 gives "3-5 09:04:07" after the year.
  const QString line = sender + u" %1-%2-%3 "_s.arg(year).arg(month).arg(day) +
                       QString::asprintf("%02d:%02d:%02d \r\n", hour, minute, second);
  QString content;
  LONG count = 0;
  (void)pack->GetElemCount(&count);
  for (LONG i = 0; i < count; ++i) {
    BYTE type = 0;
    // An element whose type cannot be read is skipped and the rest of the message is still
    // written. Kinds other than text, system faces and images add nothing.
    if (FAILED(pack->GetElemType(i, &type))) continue;
    if (type == MSG_ELEM_TEXT) {
      ComPtr<IIMMsgText> part;
      BStr value;
      if (SUCCEEDED(pack->GetElem(i, part.Put())) && part && SUCCEEDED(part->GetText(value.Put())))
        content += value.ToQString();
    } else if (type == MSG_ELEM_SYSFACE || type == MSG_ELEM_IMAGE) {
      content += u"[图片]"_s;
    }
  }
  // Ends the text and adds a blank line, which separates the records even when a message has no
  // text at all.
  content += u"\r\n\r\n"_s;
  (void)Write(file, line);
  (void)Write(file, content);
}

}  // namespace

void CMsgStorage::ExportRows(IFile* file, const QString& sql, const std::vector<Value>& values) {
  if (!m_db) return;
  try {
    // Query returns all rows before the first one is written, so a failing query adds nothing to
    // the file for this list.
    for (const QStringList& row : m_db->Query(sql, values)) WriteRecordText(file, row.value(0), row.value(1));
  } catch (const CppSQLite3Exception&) {
  }
}

// Writes to a file the caller has already opened, and goes on to the next key when one cannot be
// read. The heading is written before the query, so a list without records still shows up in the
// export.
HRESULT CMsgStorage::ExportRecordLists(BSTR aspect, IBaseArray* keys, IFile* file, LONG) {
  UINT count = 0;
  if (!file || !keys || FAILED(keys->GetCount(&count))) return S_OK;
  const QString name = ToQString(aspect);
  for (UINT i = 0; i < count; ++i) {
    DWORD key = 0;
    if (FAILED(keys->GetDword(i, &key))) continue;
    (void)Write(file, u"\r\n -----%1 (%2) -----------------------\r\n\r\n"_s.arg(
                          peer_lookups::ContactName(m_services, key), QString::number(LONG(key))));
    // The key is bound as a signed LONG, the type under which AddRecord stores it.
    ExportRows(file, QString::fromLatin1(kSelectRecords), {name, LONG(key)});
  }
  return S_OK;
}

// The result is S_OK even when no file could be created, so callers cannot learn from it whether
// an export was written.
HRESULT CMsgStorage::ExportAll(BSTR path) {
  const ComPtr<IFile> file = CreateExportFile(ToQString(path));
  if (!file) return S_OK;
  ComPtr<IBaseArray> names;
  UINT count = 0;
  if (FAILED(GetAspectNames(names.Put())) || !names || FAILED(names->GetCount(&count))) return S_OK;
  for (UINT i = 0; i < count; ++i) {
    BStr name;
    ComPtr<IMsgAspect> aspect;
    ComPtr<IBaseArray> keys;
    if (FAILED(names->GetStr(i, name.Put()))) continue;
    // If the aspect cannot be opened, keys stays null: its heading is still written, and the
    // export goes on with the next name.
    if (OpenAspect(name.get(), aspect.Put()) == S_OK && aspect) (void)aspect->GetRecordListKeys(keys.Put());
    (void)Write(file.get(), u"\r\n **********  %1 *********** \r\n\r\n"_s.arg(name.ToQString()));
    if (keys) (void)ExportRecordLists(name.get(), keys.get(), file.get(), 0);
  }
  return S_OK;
}

HRESULT CMsgStorage::ExportRecordList(BSTR aspect, LONG key, BSTR path) {
  if (!m_db) return S_OK;
  const QString name = ToQString(aspect);
  std::vector<QStringList> rows;
  try {
    // Key 0 selects the records of all lists in the aspect. The rows are fetched before the file
    // is created, so a failed query leaves no new file behind, while a conversation without
    // records gives a file holding just the byte-order mark.
    rows = key != 0 ? m_db->Query(kSelectRecords, {name, key})
                    : m_db->Query("select f_MsgPack,f_Extrainfo from t_MsgRecord where f_AspectName = ?;", {name});
  } catch (const CppSQLite3Exception&) {
    return S_OK;
  }
  const ComPtr<IFile> file = CreateExportFile(ToQString(path));
  if (!file) return S_OK;
  for (const QStringList& row : rows) WriteRecordText(file.get(), row.value(0), row.value(1));
  return S_OK;
}

}  // namespace history
