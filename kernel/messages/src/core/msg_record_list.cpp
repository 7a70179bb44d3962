/*
 * Keeps the messages of one conversation, picked out by an aspect name and a list key, in the
 * tables t_MsgAspect and t_MsgRecord. Load fills the set of record numbers and the list's own data
 * and name; message packs stay in the database until GetRecord asks for one, which is then decoded
 * from hex and cached. Adding, deleting and clearing change both the tables and these in-memory
 * copies, so the number set decides which records the list admits to having. The hex helpers and
 * ReadRecord also serve the storage object, which reads records without going through a list.
 */
#include "kernel/answer_value.h"
#include "kernel/messages/msg_util.h"
#include "msg_history_objects.h"
#include "shared/buffer.h"
#include "storage/sqlite.h"

using namespace Qt::StringLiterals;

namespace history {

namespace {

ComPtr<IBaseData> NewData() {
  ComPtr<IBaseData> data;
  (void)BaseData::CreateData(data.Put());
  return data;
}

// The bytes are copied, so the result stays valid after the buffer is released. A null buffer or a
// failed call gives an empty array.
QByteArray BytesOf(IBuffer* buffer) {
  BYTE* bytes = nullptr;
  DWORD size = 0;
  if (!buffer || FAILED(buffer->GetData(&bytes)) || FAILED(buffer->GetSize(&size)) || !bytes) return {};
  return QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
}

}  // namespace

// Empty text gives a new, empty object. When loading fails the object is replaced by another new
// one, so nothing half loaded reaches the caller; the result is null only if no object can be
// created.
ComPtr<IBaseData> DataFromHex(const QString& hex) {
  ComPtr<IBaseData> data = NewData();
  const QByteArray bytes = FromHex(hex);
  if (data && !bytes.isEmpty() &&
      FAILED(data->LoadFromBytes(DWORD(bytes.size()), reinterpret_cast<const BYTE*>(bytes.constData()))))
    data = NewData();
  return data;
}

// The outcome of Decode is ignored, so a non-null pack shows only that a pack could be created,
// not that the bytes were decoded.
ComPtr<IIMMsgPack> PackFromHex(const QString& hex) {
  ComPtr<IIMMsgPack> pack;
  if (!MsgUtil::CreateMsgPack(pack.Put())) return {};
  const QByteArray bytes = FromHex(hex);
  CBuffer buffer(bytes.constData(), DWORD(bytes.size()));
  if (!bytes.isEmpty()) (void)pack->Decode(buffer.GetBuffer());
  return pack;
}

QString DataToHex(IBaseData* data) {
  ComPtr<IBuffer> packed;
  if (!data || FAILED(data->SaveToBuffer(packed.Put()))) return {};
  return toHex(BytesOf(packed.get()));
}

// Database exceptions pass through to the caller, and the callers catch them. False means that no
// row has this number or that one of the two objects could not be created; the other fields may
// already be filled by then.
bool ReadRecord(HistoryDb& db, LONG id, StoredRecord& record) {
  const auto rows =
      db.Query("select f_AspectName,f_RecordListKey,f_MsgPack,f_Extrainfo from t_MsgRecord where f_ID = ?;", {id});
  if (rows.empty()) return false;
  const QStringList& row = rows.front();
  record.aspect = row.value(0);
  record.key = ToLong(row.value(1));
  record.pack = PackFromHex(row.value(2));
  record.attributes = DataFromHex(row.value(3));
  return record.pack && record.attributes;
}

CMsgRecordList::CMsgRecordList(std::shared_ptr<HistoryDb> db, QString aspect, LONG key)
    : m_db(std::move(db)), m_aspect(std::move(aspect)), m_key(key), m_data(NewData()) {
  (void)m_db->NextRecordId();
}

// The numbers are read even when t_MsgAspect has no row for the list, in which case the data
// becomes an empty object. The cache is left alone here.
bool CMsgRecordList::Load() {
  try {
    const auto rows = m_db->Query(
        "select f_RecordListData,f_RecordListName from t_MsgAspect where f_AspectName = ? and f_RecordListKey=?; ",
        {m_aspect, m_key});
    m_data = NewData();
    if (!rows.empty()) {
      m_data = DataFromHex(rows.front().value(0));
      m_name = rows.front().value(1);
    }
    m_ids.clear();
    for (const QStringList& row :
         m_db->Query("select f_ID from t_MsgRecord where f_AspectName = ? and f_RecordListKey=?; ", {m_aspect, m_key}))
      m_ids.insert(DWORD(ToLong(row.value(0))));
    return true;
  } catch (const CppSQLite3Exception&) {
    return false;
  }
}

// Only a record that is already cached needs this: one that is not cached gets its new attributes
// from the database when GetRecord first reads it.
void CMsgRecordList::UpdateCachedAttributes(LONG id, IBaseData* attributes) {
  const auto it = m_cache.find(DWORD(id));
  if (it != m_cache.end()) it->second.attributes = attributes;
}

HRESULT CMsgRecordList::GetKey(LONG* key) { return AnswerValue(key, m_key); }

HRESULT CMsgRecordList::SetData(IBaseData* data) {
  m_data = data;
  try {
    m_db->Exec("update t_MsgAspect  set f_RecordListData = ? where f_AspectName = ? and f_RecordListKey = ?; ",
               {DataToHex(data), m_aspect, m_key});
    return S_OK;
  } catch (const CppSQLite3Exception&) {
    return E_FAIL;
  }
}

// The temporary copy takes a reference of its own and Detach passes it to the caller, so the list
// keeps its object and the caller must release the one received.
HRESULT CMsgRecordList::GetData(IBaseData** data) {
  if (!data) return E_POINTER;
  *data = ComPtr<IBaseData>(m_data).Detach();
  return S_OK;
}

HRESULT CMsgRecordList::SetName(BSTR name) {
  m_name = ToQString(name);
  try {
    m_db->Exec("update t_MsgAspect  set f_RecordListName = ? where f_AspectName = ? and f_RecordListKey = ?; ",
               {m_name, m_aspect, m_key});
    return S_OK;
  } catch (const CppSQLite3Exception&) {
    return E_FAIL;
  }
}

// A name that was never set, or was emptied by Clear, is a null string; a plain empty string is
// converted in its place.
HRESULT CMsgRecordList::GetName(BSTR* name) {
  if (!name) return E_POINTER;
  *name = ToBstr(m_name.isNull() ? u""_s : m_name);
  return S_OK;
}

HRESULT CMsgRecordList::GetRecordIds(IBaseArray** ids) {
  if (!ids) return E_POINTER;
  ComPtr<IBaseArray> out;
  if (!BaseData::CreateArray(out.Put())) return E_OUTOFMEMORY;
  for (const DWORD id : m_ids) (void)out->AddDword(id);
  *ids = out.Detach();
  return S_OK;
}

// Returns 1 for a number outside this list and E_FAIL for one that belongs to it but cannot be
// read. Either output may be null. Callers get the cached objects themselves, so a change made
// through one of them shows in later calls too.
HRESULT CMsgRecordList::GetRecord(LONG id, IIMMsgPack** pack, IBaseData** attributes) {
  if (!m_ids.count(DWORD(id))) return 1;
  auto it = m_cache.find(DWORD(id));
  if (it == m_cache.end()) {
    StoredRecord record;
    try {
      if (ReadRecord(*m_db, id, record)) it = m_cache.emplace(DWORD(id), Cached{record.pack, record.attributes}).first;
    } catch (const CppSQLite3Exception&) {
    }
  }
  if (it == m_cache.end()) return E_FAIL;
  if (pack) *pack = ComPtr<IIMMsgPack>(it->second.pack).Detach();
  if (attributes) *attributes = ComPtr<IBaseData>(it->second.attributes).Detach();
  return S_OK;
}

HRESULT CMsgRecordList::GetRecordCount(LONG* count) { return AnswerValue(count, LONG(m_ids.size())); }

HRESULT CMsgRecordList::AddRecord(IIMMsgPack* pack, IBaseData* attributes, LONG* id) {
  if (!pack || !attributes || !id) return E_FAIL;
  ComPtr<IBaseData> header;
  if (FAILED(pack->GetFont(header.Put())) || !header) return E_FAIL;
  DWORD time = 0, sender = 0, receiver = 0;
  BOOL self = 1;
  // A missing field does not stop the save. Each value is set again after a failed read, so the
  // row gets time 0, a message sent by oneself, or user number 0, whatever the getter left behind.
  if (FAILED(header->GetDword(u"dwTime", &time))) time = 0;
  if (FAILED(attributes->GetBool(u"bSelfMsg", &self))) self = 1;
  if (FAILED(attributes->GetDword(u"dwSenderUin", &sender))) sender = 0;
  if (FAILED(attributes->GetDword(u"dwRecieverUin", &receiver))) receiver = 0;
  ComPtr<IBuffer> form;
  if (FAILED(pack->Encode(form.Put()))) return E_FAIL;
  QString text;
  MsgUtil::MsgPackToText(text, pack);
  const LONG number = m_db->NextRecordId();
  if (number < 0) return E_FAIL;  // the next number cannot be read: refuse rather than guess
  try {
    m_db->Exec(
        "insert into t_MsgRecord(f_ID,f_AspectName,f_RecordListKey,f_MsgPack,f_Extrainfo,f_AtTime,f_MsgText,"
        "f_IsSelfMsg,f_SenderUin,f_RecieverUin)  values(?,?,?,?,?,?,?,?,?,?);",
        {number, m_aspect, m_key, toHex(BytesOf(form.get())), DataToHex(attributes), LONG(time), text,
         LONG(self ? 1 : 0), LONG(sender), LONG(receiver)});
  } catch (...) {
    return E_FAIL;
  }
  // The record is read back when asked for: a session that saves many messages keeps none of them.
  m_ids.insert(DWORD(number));
  *id = number;
  m_db->RecordAdded();
  return S_OK;
}

// The delete statement matches by number alone, so the test against m_ids is what keeps a record
// of another list from being removed through this one.
HRESULT CMsgRecordList::DeleteRecord(LONG id) {
  if (!m_ids.erase(DWORD(id))) return 1;
  m_cache.erase(DWORD(id));
  try {
    m_db->Exec("delete from t_MsgRecord where f_ID=?;", {id});
    return S_OK;
  } catch (const CppSQLite3Exception&) {
    return E_FAIL;
  }
}

// Each delete has its own try block, so a failure in the first does not keep the second from
// running. The in-memory state is emptied in both cases, and the result tells whether both
// statements succeeded.
HRESULT CMsgRecordList::Clear() {
  bool ok = true;
  try {
    m_db->Exec("delete from t_MsgAspect where f_AspectName=? and f_RecordListKey=?;", {m_aspect, m_key});
  } catch (const CppSQLite3Exception&) {
    ok = false;
  }
  try {
    m_db->Exec("delete from t_MsgRecord where f_AspectName=? and f_RecordListKey=?;", {m_aspect, m_key});
  } catch (const CppSQLite3Exception&) {
    ok = false;
  }
  m_ids.clear();
  m_cache.clear();
  m_data = NewData();
  m_name.clear();
  return ok ? S_OK : E_FAIL;
}

}  // namespace history
