#include "common/timer.h"
#include "msg_log.h"
#include "msg_storage_impl.h"
#include "storage/sqlite.h"

using namespace Qt::StringLiterals;

namespace history {

HRESULT CFlushTimer::OnTimer(UINT id) {
  if (m_owner && id == CMsgStorage::kFlushTimerId) (void)m_owner->Flush();
  return S_OK;
}

CMsgStorage::CMsgStorage() : m_timer(CFlushTimer::create(this)) {}

CMsgStorage::~CMsgStorage() {
  (void)Close();
  m_timer->Detach();
}

HRESULT CMsgStorage::OnStop() { return Close(); }

HRESULT CMsgStorage::Open(BSTR path, BSTR key) {
  const QString file = toQString(path);
  if (file.isEmpty()) return E_FAIL;
  if (m_db && m_db->isOpen() && m_db->path() == file) return S_OK;
  (void)Close();
  auto db = std::make_shared<HistoryDb>();
  try {
    db->open(file, toQString(key));
  } catch (const CppSQLite3Exception& error) {
    msglog::Write(2, u"MsgStorage", u"history cannot be opened: %1"_s.arg(QString::fromUtf8(error.errorMessage())));
    return E_FAIL;
  }
  m_db = std::move(db);
  const bool loaded = loadAspectNames();
  if (!m_timerRunning) m_timerRunning = Timer::SetTimer(kFlushIntervalMs, m_timer.get(), kFlushTimerId) != 0;
  return loaded ? S_OK : E_FAIL;
}

HRESULT CMsgStorage::Close() {
  m_aspects.clear();
  m_senders.clear();
  if (m_timerRunning) {
    (void)Timer::KillTimer(m_timer.get(), kFlushTimerId);
    m_timerRunning = false;
  }
  if (!m_db) return S_OK;
  const std::shared_ptr<HistoryDb> db = std::move(m_db);
  try {
    db->close();
  } catch (const CppSQLite3Exception&) {
    return E_FAIL;
  }
  return S_OK;
}

bool CMsgStorage::loadAspectNames() {
  m_aspects.clear();
  try {
    for (const QStringList& row : m_db->query("select f_AspectName from t_MsgStorage ; "))
      m_aspects.emplace(row.value(0), nullptr);
    return true;
  } catch (const CppSQLite3Exception&) {
    return false;
  }
}

ComPtr<CMsgAspect> CMsgStorage::aspectOf(const QString& name) {
  const auto it = m_aspects.find(name);
  if (it == m_aspects.end() || !m_db) return {};
  if (!it->second) {
    it->second = CMsgAspect::create(m_db, name);
    (void)it->second->Load();
  }
  return it->second;
}

HRESULT CMsgStorage::CreateAspect(BSTR name, IMsgAspect** aspect) {
  if (!aspect) return E_POINTER;
  *aspect = nullptr;
  const QString text = toQString(name);
  if (!m_db || text.isEmpty()) return E_FAIL;
  if (m_aspects.count(text)) {
    const ComPtr<CMsgAspect> found = aspectOf(text);
    if (!found) return E_FAIL;
    *aspect = ComPtr<IMsgAspect>(found).detach();
    return S_OK;
  }
  const ComPtr<CMsgAspect> made = CMsgAspect::create(m_db, text);
  m_aspects[text] = made;
  *aspect = ComPtr<IMsgAspect>(made).detach();
  try {
    m_db->exec("insert into t_MsgStorage(f_AspectName,f_AspectData)  values(?,?);", {text, u""_s});
    return S_OK;
  } catch (const CppSQLite3Exception&) {
    return E_FAIL;
  }
}

HRESULT CMsgStorage::GetAspectNames(IBaseArray** names) {
  if (!names) return E_POINTER;
  ComPtr<IBaseArray> out;
  if (!BaseData::CreateArray(out.put())) return E_OUTOFMEMORY;
  for (const auto& entry : m_aspects) (void)out->AddStr(BaseData::Wide(entry.first));
  *names = out.detach();
  return S_OK;
}

HRESULT CMsgStorage::OpenAspect(BSTR name, IMsgAspect** aspect) {
  if (!aspect) return E_POINTER;
  *aspect = nullptr;
  const QString text = toQString(name);
  if (!m_aspects.count(text)) return 1;
  const ComPtr<CMsgAspect> found = aspectOf(text);
  if (!found) return E_FAIL;
  *aspect = ComPtr<IMsgAspect>(found).detach();
  return S_OK;
}

HRESULT CMsgStorage::DeleteAspect(BSTR name, BOOL removeRow) {
  const QString text = toQString(name);
  if (!m_aspects.erase(text)) return 1;
  bool ok = true;
  const auto run = [&](const char* sql) {
    try {
      m_db->exec(sql, {text});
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
    m_db->exec("delete from t_MsgRecord ;");
    // The cached aspects hold their lists' records: read them anew.
    m_aspects.clear();
    return S_OK;
  } catch (const CppSQLite3Exception&) {
    return E_FAIL;
  }
}

HRESULT CMsgStorage::Flush() {
  if (m_db) {
    try {
      m_db->flush();
    } catch (const CppSQLite3Exception&) {
    }
  }
  return 1;
}

HRESULT CMsgStorage::SetRecordAttributes(LONG id, IBaseData* attributes) {
  if (!attributes) return E_INVALIDARG;
  if (!m_db) return E_FAIL;
  StoredRecord record;
  try {
    if (!readRecord(*m_db, id, record)) return E_FAIL;
    m_db->exec("update t_MsgRecord set f_Extrainfo = ? where f_ID = ?;", {dataToHex(attributes), id});
  } catch (const CppSQLite3Exception&) {
    return E_FAIL;
  }
  const auto it = m_aspects.find(record.aspect);
  if (it != m_aspects.end() && it->second)
    if (CMsgRecordList* list = it->second->LoadedList(record.key)) list->UpdateCachedAttributes(id, attributes);
  return S_OK;
}

}  // namespace history
