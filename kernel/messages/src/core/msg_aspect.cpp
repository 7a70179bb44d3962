/*
 * Keeps one message area's saved data and its record lists, backed by the tables t_MsgStorage,
 * t_MsgAspect and t_MsgRecord. The map m_lists is the centre: a key in it means the list exists,
 * and a null value means it is not in memory. Load fills the map with keys alone,
 * GetOrCreateRecordList loads a list on first use, and UnloadRecordList turns it back to null.
 * Load has to run first, or keys already stored look new. Database exceptions are caught here and
 * become false or E_FAIL.
 */
#include "msg_history_objects.h"
#include "storage/sqlite.h"

using namespace Qt::StringLiterals;

namespace history {

CMsgAspect::CMsgAspect(std::shared_ptr<HistoryDb> db, QString name) : m_db(std::move(db)), m_name(std::move(name)) {
  (void)BaseData::CreateData(m_data.Put());
}

bool CMsgAspect::Load() {
  try {
    const auto data = m_db->Query("select f_AspectData from t_MsgStorage where f_AspectName = ?; ", {m_name});
    m_data = DataFromHex(data.empty() ? QString() : data.front().value(0));
    m_lists.clear();
    for (const QStringList& row :
         m_db->Query("select f_RecordListKey from t_MsgAspect where f_AspectName = ?; ", {m_name}))
      m_lists.emplace(DWORD(ToLong(row.value(0))), nullptr);
    return true;
  } catch (const CppSQLite3Exception&) {
    return false;
  }
}

// Gives null both for an unknown key and for a list not yet loaded. The pointer is borrowed: no
// reference is added for the caller.
CMsgRecordList* CMsgAspect::LoadedList(LONG key) const {
  const auto it = m_lists.find(DWORD(key));
  return it == m_lists.end() ? nullptr : it->second.get();
}

// Keys are DWORD in the map and LONG in the calls, so 3000000000 here is -1294967296 there; the
// casts convert both ways without loss.
ComPtr<CMsgRecordList> CMsgAspect::ListOf(DWORD key, bool load) {
  ComPtr<CMsgRecordList> list = CMsgRecordList::Make(m_db, m_name, LONG(key));
  if (load) (void)list->Load();
  return list;
}

HRESULT CMsgAspect::GetName(BSTR* name) {
  if (!name) return E_POINTER;
  *name = ToBstr(m_name);
  return S_OK;
}

// The data in memory changes first and stays changed when the update fails. An update creates no
// row, so the area must already have one in t_MsgStorage.
HRESULT CMsgAspect::SetData(IBaseData* data) {
  m_data = data;
  try {
    m_db->Exec("update t_MsgStorage  set f_AspectData = ? where f_AspectName = ?; ", {DataToHex(data), m_name});
    return S_OK;
  } catch (const CppSQLite3Exception&) {
    return E_FAIL;
  }
}

HRESULT CMsgAspect::GetData(IBaseData** data) {
  if (!data) return E_POINTER;
  *data = ComPtr<IBaseData>(m_data).Detach();
  return S_OK;
}

HRESULT CMsgAspect::GetOrCreateRecordList(LONG key, IMsgRecordList** list, BOOL* created) {
  if (!list) return E_POINTER;
  if (created) *created = 0;
  const auto it = m_lists.find(DWORD(key));
  if (it != m_lists.end()) {
    if (!it->second) it->second = ListOf(DWORD(key), true);
    *list = ComPtr<IMsgRecordList>(it->second).Detach();
    return S_OK;
  }
  // A key absent from the map is taken as a new list, so there is nothing to load.
  ComPtr<CMsgRecordList> made = ListOf(DWORD(key), false);
  m_lists[DWORD(key)] = made;
  if (created) *created = 1;
  *list = ComPtr<IMsgRecordList>(made).Detach();
  try {
    m_db->Exec(
        "insert into t_MsgAspect(f_AspectName,f_RecordListKey,f_RecordListName,f_RecordListData)  values(?,?,?,?);",
        {m_name, key, u""_s, u""_s});
    return S_OK;
  } catch (const CppSQLite3Exception&) {
    return E_FAIL;
  }
}

// Never creates a list: an unknown key gives 1 and a null pointer. As 1 counts as success for
// SUCCEEDED, callers must compare the code or test the pointer.
HRESULT CMsgAspect::OpenRecordList(LONG key, IMsgRecordList** list) {
  if (!list) return E_POINTER;
  *list = nullptr;
  if (!m_lists.count(DWORD(key))) return 1;
  return GetOrCreateRecordList(key, list, nullptr);
}

HRESULT CMsgAspect::GetRecordListKeys(IBaseArray** keys) {
  if (!keys) return E_POINTER;
  ComPtr<IBaseArray> out;
  if (!BaseData::CreateArray(out.Put())) return E_OUTOFMEMORY;
  for (const auto& entry : m_lists) (void)out->AddDword(entry.first);
  *keys = out.Detach();
  return S_OK;
}

// The two deletes have separate handlers, so a failure of the first does not stop the second.
// Without removeRow the row in t_MsgAspect stays, and the next Load brings the key back.
HRESULT CMsgAspect::DeleteRecordList(LONG key, BOOL removeRow) {
  if (!m_lists.erase(DWORD(key))) return 1;
  bool ok = true;
  try {
    m_db->Exec("delete from t_MsgRecord where f_AspectName=? and f_RecordListKey=?;", {m_name, key});
  } catch (const CppSQLite3Exception&) {
    ok = false;
  }
  if (removeRow) {
    try {
      m_db->Exec("delete from t_MsgAspect where f_AspectName=? and f_RecordListKey=?;", {m_name, key});
    } catch (const CppSQLite3Exception&) {
      ok = false;
    }
  }
  return ok ? S_OK : E_FAIL;
}

HRESULT CMsgAspect::UnloadRecordList(LONG key) {
  const auto it = m_lists.find(DWORD(key));
  if (it == m_lists.end() || !it->second) return 1;
  if (it->second->RefCount() != 1) return 1;  // a caller still holds the list
  // One reference is the map's own. The key stays with a null list, so the next open reads the
  // list from the database again.
  it->second.reset();
  return S_OK;
}

}  // namespace history
