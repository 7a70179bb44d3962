// Searching the history by message text and by sender name, reading one record by number,
// and the time of a conversation's newest message. Search texts are bound as LIKE patterns
// with '%', '_' and the escape character escaped, so they match only themselves.
#include "interfaces/contact_info.h"
#include "interfaces/recent_contacts.h"
#include "msg_storage_impl.h"
#include "peer_lookups.h"
#include "shared/cs_cmd.h"
#include "storage/sqlite.h"

using namespace Qt::StringLiterals;

namespace history {

namespace {

// Backslashes are doubled first; if '%' and '_' were replaced earlier, the backslashes put before
// them would be doubled in turn and stop escaping. The text 50%_a becomes %50\%\_a%, which finds
// it anywhere in a message.
QString likePattern(const QString& text) {
  QString escaped = text;
  escaped.replace(u'\\', u"\\\\"_s).replace(u'%', u"\\%"_s).replace(u'_', u"\\_"_s);
  return u'%' + escaped + u'%';
}

// A null array or a failed count visits nothing, and an element that cannot be read is skipped
// without ending the walk.
template <typename Visit>
void forEachDword(IBaseArray* array, Visit visit) {
  UINT count = 0;
  if (!array || FAILED(array->GetCount(&count))) return;
  for (UINT i = 0; i < count; ++i)
    if (DWORD value = 0; SUCCEEDED(array->GetDword(i, &value))) visit(value);
}

// The field name is a parameter because group members are read by dwUin and discussion members by
// dwMemUin. A member whose field cannot be read is skipped.
template <typename Visit>
void forEachMember(IBaseArray* members, const char16_t* key, Visit visit) {
  UINT count = 0;
  if (!members || FAILED(members->GetCount(&count))) return;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> member;
    DWORD uin = 0;
    if (SUCCEEDED(members->GetData(i, member.put())) && member && SUCCEEDED(member->GetDword(key, &uin))) visit(uin);
  }
}

// Column 0 is taken as the id, so f_ID has to be the first column of a query whose rows come here.
void appendIds(const std::vector<QStringList>& rows, IBaseArray* ids) {
  for (const QStringList& row : rows) (void)ids->AddDword(DWORD(toLong(row.value(0))));
}

}  // namespace

bool CMsgStorage::NameContains(const QString& name, const QString& text) {
  // QString::contains is true for an empty text, so without this test an empty search would match
  // every name.
  if (name.isEmpty() || text.isEmpty()) return false;
  return name.toLower().contains(text.toLower());
}

// Rebuilds m_senders from three sources: group members, discussion members and recent contacts.
// The sources are independent, so one whose service or list is unavailable is passed over and the
// others still count. searchBySender then looks up records for the numbers gathered here.
void CMsgStorage::matchSenders(const QString& text) {
  using peer_lookups::ContactName;
  using peer_lookups::IsBuddy;
  m_senders.clear();
  const auto test = [&](DWORD uin, const QString& name) {
    if (NameContains(name, text)) m_senders.insert(uin);
  };
  ComPtr<IGroupMgr> groups;
  ComPtr<IBaseArray> groupList;
  if (CsCmd::GetService(groups.put()) && groups && SUCCEEDED(groups->GetGroupList(groupList.put())))
    forEachDword(groupList.get(), [&](DWORD number) {
      ComPtr<IGroup> group;
      ComPtr<IBaseArray> members;
      if (SUCCEEDED(groups->GetGroup(number, group.put())) && group && SUCCEEDED(group->GetMemberList(members.put())))
        forEachMember(members.get(), u"dwUin", [&](DWORD uin) { test(uin, ContactName(uin)); });
    });
  ComPtr<IDiscussMgr> discussions;
  ComPtr<IBaseArray> discussList;
  if (CsCmd::GetService(discussions.put()) && discussions && SUCCEEDED(discussions->GetDiscussList(discussList.put())))
    forEachDword(discussList.get(), [&](DWORD number) {
      ComPtr<IDiscuss> discussion;
      ComPtr<IBaseArray> members;
      if (SUCCEEDED(discussions->GetDiscuss(number, discussion.put())) && discussion &&
          SUCCEEDED(discussion->GetMemberList(members.put())))
        forEachMember(members.get(), u"dwMemUin", [&](DWORD uin) { test(uin, ContactName(uin)); });
    });
  ComPtr<IRecentCommMgr> recent;
  ComPtr<IBaseArray> recentKeys;
  ComPtr<IContactInfoCore> info;
  if (CsCmd::GetService(recent.put()) && recent && CsCmd::GetService(info.put()) && info &&
      SUCCEEDED(recent->GetRecentKeys(RecentKind::kContact, recentKeys.put())))
    forEachDword(recentKeys.get(), [&](DWORD uin) {
      ComPtr<IBaseData> record;
      QString name;
      // Buddies are left out of this source, and the name comes from the contact record itself,
      // not from ContactName as in the two walks above.
      if (!IsBuddy(uin) && SUCCEEDED(info->GetContactInfo(uin, 1, record.put())) && record &&
          BaseData::GetStr(record.get(), u"strName", name))
        test(uin, name);
    });
}

// Appends the ids of records sent by people whose name matches. With a key list each sender is
// combined with each key; without one, three fixed areas are queried per sender. A database error
// gives false, and ids appended before it stay in the array.
bool CMsgStorage::searchBySender(const QString& text, const QString& aspect, IBaseArray* keys, LONG since,
                                 IBaseArray* ids) {
  matchSenders(text);
  try {
    for (const DWORD uin : m_senders) {
      if (keys) {
        forEachDword(keys, [&](DWORD key) {
          QString condition;
          std::vector<Value> values;
          // Key 0 means no restriction to one conversation. Condition and values grow in step
          // because placeholders are bound by position: key 5, sender 7 and since 100 give
          // f_RecordListKey=? and f_SenderUin=? and f_AtTime>? with the values 5, 7, 100.
          if (key != 0) {
            condition = u"f_RecordListKey=?"_s;
            values.push_back(LONG(key));
          }
          if (!condition.isEmpty()) condition += u" and "_s;
          condition += u"f_SenderUin=?"_s;
          // Numbers are bound as signed 32-bit values, so 3000000000 goes in as -1294967296.
          values.push_back(LONG(uin));
          if (since != 0) {
            condition += u" and f_AtTime>?"_s;
            values.push_back(since);
          }
          appendIds(m_db->query(u"select f_ID from t_MsgRecord where "_s + condition + u';', values), ids);
        });
        // With a key list the aspect plays no part, and the area queries below are not run.
        continue;
      }
      QString prefix;
      std::vector<Value> values;
      if (!aspect.isEmpty()) {
        prefix += u"f_AspectName=? and "_s;
        values.push_back(aspect);
      }
      if (since != 0) {
        prefix += u"f_AtTime>? and "_s;
        values.push_back(since);
      }
      values.push_back(LONG(uin));
      // A given aspect is already in the prefix, so both tests on f_AspectName must hold and only
      // the pass for that same area can return rows.
      for (const char16_t* area : {MsgAspect::kGroup, MsgAspect::kDiscuss, MsgAspect::kTempSession}) {
        // Each pass copies the shared values, because its own area has to be bound last, after
        // aspect, since and sender.
        std::vector<Value> bound = values;
        bound.push_back(QString::fromUtf16(area));
        appendIds(
            m_db->query(u"select f_ID from t_MsgRecord where "_s + prefix + u"f_SenderUin = ? and f_AspectName=?;"_s,
                        bound),
            ids);
      }
    }
    return true;
  } catch (const CppSQLite3Exception&) {
    return false;
  }
}

// E_FAIL means the search never started: the text was empty or another search is busy. After the
// sink is added the call returns S_OK even on failure, and the outcome goes through Complete
// before the return: -3 with no data for a failure, -2 with the ids under arrdwID for a finished
// search.
HRESULT CMsgStorage::Search(BSTR textArg, BSTR aspectArg, IBaseArray* keys, DWORD sender, DWORD, ISinkHelper* sink,
                            LONG since) {
  const QString text = toQString(textArg);
  const QString aspect = toQString(aspectArg);
  if (text.isEmpty() || m_searchSinks.IsBusy()) return E_FAIL;
  // The sink must be added before the checks below, since their failures are reported to it
  // through finish.
  m_searchSinks.Add(sink);
  const auto finish = [&](LONG code, IBaseData* data) {
    m_searchSinks.Complete(code, data);
    return S_OK;
  };
  ComPtr<IBaseData> result;
  ComPtr<IBaseArray> ids;
  if (!m_db || !BaseData::CreateData(result.put()) || FAILED(result->CreateArray(u"arrdwID", ids.put())) || !ids)
    return finish(-3, nullptr);
  (void)searchBySender(text, aspect, keys, since, ids.get());

  const QString pattern = likePattern(text);
  try {
    if (keys) {
      // One query runs per key. The time, key and sender tests are added only when their argument
      // is not zero, in the same order as their values, and the pattern is bound last.
      forEachDword(keys, [&](DWORD key) {
        QString condition;
        std::vector<Value> values;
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
        appendIds(m_db->query(u"select f_ID from t_MsgRecord where "_s + condition + u"f_MsgText like ? escape '\\';"_s,
                              values),
                  ids.get());
      });
    } else {
      QString condition;
      std::vector<Value> values;
      if (!aspect.isEmpty()) {
        condition += u"f_AspectName=? and "_s;
        // Temporary-session messages are looked up under the buddy aspect, so the rows have to be
        // sorted apart afterwards.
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
      const auto rows = m_db->query(
          u"select "_s + columns + u" from t_MsgRecord where "_s + condition + u"f_MsgText like ? escape '\\';"_s,
          values);
      for (const QStringList& row : rows) {
        const LONG id = toLong(row.value(0));
        if (bySender) {
          const ComPtr<IBaseData> attributes = dataFromHex(row.value(1));
          DWORD from = 0;
          // Attributes that are missing or name no sender leave 0, and the row is then judged as
          // sender 0 instead of being dropped here.
          if (!attributes || FAILED(attributes->GetDword(u"dwSenderUin", &from))) from = 0;
          // For the buddy aspect the right side is true and rows from non-buddies are dropped; for
          // temporary sessions it is false and rows from buddies are dropped.
          if (peer_lookups::IsBuddy(from) != (aspect == QStringView(MsgAspect::kBuddy))) continue;
        }
        (void)ids->AddDword(DWORD(id));
      }
    }
  } catch (const CppSQLite3Exception&) {
    // Ids found before the error are not delivered; the sink gets a null result.
    return finish(-3, nullptr);
  }
  return finish(-2, result.get());
}

HRESULT CMsgStorage::CancelSearch() {
  if (!m_searchSinks.IsBusy()) return E_FAIL;
  m_searchSinks.Cancel();
  return S_OK;
}

// Each output may be null when the caller does not want it. The list name comes from a second
// lookup in t_MsgAspect and is left unwritten when that finds no row.
HRESULT CMsgStorage::GetRecordById(LONG id, BSTR* aspect, LONG* key, BSTR* listName, IIMMsgPack** pack,
                                   IBaseData** attributes) {
  if (!m_db) return E_FAIL;
  StoredRecord record;
  try {
    if (!readRecord(*m_db, id, record)) return E_FAIL;
    if (aspect) *aspect = toBSTR(record.aspect);
    if (key) *key = record.key;
    // The temporary ComPtr takes its own reference and detach passes it on, so the caller must
    // release the object.
    if (pack) *pack = ComPtr<IIMMsgPack>(record.pack).detach();
    if (attributes) *attributes = ComPtr<IBaseData>(record.attributes).detach();
    const auto rows =
        m_db->query("select f_RecordListName from t_MsgAspect where f_AspectName = ? and f_RecordListKey = ?;",
                    {record.aspect, record.key});
    if (listName && !rows.empty()) *listName = toBSTR(rows.front().value(0));
  } catch (const CppSQLite3Exception&) {
    return E_FAIL;
  }
  return S_OK;
}

// The result is S_OK on each path, so callers cannot tell a missing or failing database from a
// time of 0.
HRESULT CMsgStorage::GetLastMsgTime(BSTR aspect, LONG key, LONG* time) {
  if (!time) return S_OK;
  *time = 0;
  if (!m_db) return S_OK;
  try {
    // MAX without a grouping returns one row even when nothing matches, with NULL in it, so an
    // empty conversation also goes through toLong.
    const auto rows =
        m_db->query("select MAX(f_AtTime) as f_AtTime from t_MsgRecord where f_AspectName = ? and f_RecordListKey = ?;",
                    {toQString(aspect), key});
    if (!rows.empty()) *time = toLong(rows.front().value(0));
  } catch (const CppSQLite3Exception&) {
    *time = 0;
  }
  return S_OK;
}

}  // namespace history
