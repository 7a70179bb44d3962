/*
 * Keeps registry domains in memory, one entry per name, and moves them between that map and the
 * current-user or all-user database through RegistryDb. Registering or opening a name loads its
 * data on first use and hands out the entry's key. Data goes back to the database when a domain is
 * set or closed, when the current user changes, and when everything is saved at stop. The scope of
 * an entry is turned into a path at each load or save, so the paths have to be set before domains
 * are requested.
 */
#include "registry/registry.h"

#include "log/storage_log.h"
#include "registry/registry_db.h"
#include "storage/file_view.h"
#include "storage/sqlite.h"

using namespace Qt::StringLiterals;

namespace {
bool DatabaseFileExists(const QString& path) {
  return !path.isEmpty() && StorageBase::File::IsFileExist(QString::fromUtf16(PathAlias::OSRoot) + path);
}
}  // namespace

bool CIMRegistry::LocaleLess::operator()(const QString& a, const QString& b) const {
  const int order = QString::localeAwareCompare(a, b);
  // The collation can call two different names equal. The plain comparison then keeps them apart;
  // without it the map would treat them as one domain.
  return order != 0 ? order < 0 : a < b;
}

HRESULT CIMRegistry::OnStart() { return S_OK; }

HRESULT CIMRegistry::OnStop() { return SaveAllDomains(); }

namespace {
HRESULT SetPath(BSTR path, QString& target) {
  const QString value = ToQString(path);
  CppSQLite3DB db;
  // The check opens the database and creates the table if needed; the target keeps its old path
  // when this fails.
  if (!RegistryDb::CheckDBFile(db, value, RegistryDb::kTable)) {
    StorageLog::Assert(u"CheckDBFile Faild:%1"_s.arg(value));
    return E_FAIL;
  }
  target = value;
  return S_OK;
}
}  // namespace

HRESULT CIMRegistry::SetAllUserPath(BSTR path) { return SetPath(path, m_allUserPath); }

HRESULT CIMRegistry::SetCurrentUserPath(BSTR path) {
  // Copied first, because SetPath overwrites the member and the old path is still needed for
  // saving.
  const QString previous = m_currentUserPath;
  const HRESULT hr = SetPath(path, m_currentUserPath);
  // On the first path there is no earlier database, so domains already held stay in memory.
  if (FAILED(hr) || previous.isEmpty() || previous == m_currentUserPath) return hr;
  // Another user's database: the previous user's domains are written to their own file and
  // forgotten, so that the new user's are read from theirs.
  for (auto it = m_domains.begin(); it != m_domains.end();) {
    if (it->second.scope != REG_SCOPE_CURRENTUSER) {
      ++it;
      continue;
    }
    // Written straight to the previous path: the member SaveDomain would by now pick the new
    // user's file.
    if (!it->second.loadFailed && it->second.fileType == REG_FILE_TYPE_DB)
      (void)RegistryDb::SaveDomain(previous, it->first, it->second.data.get());
    it = m_domains.erase(it);
  }
  return hr;
}

QString CIMRegistry::ScopePath(LONG scope) const {
  switch (scope) {
    case REG_SCOPE_CURRENTUSER:
      return m_currentUserPath;
    case REG_SCOPE_ALLUSER:
      return m_allUserPath;
    default:
      return {};
  }
}

bool CIMRegistry::LoadDomainData(tagRegistryDomain& entry) {
  if (!BaseData::CreateData(entry.data.Put()) || !entry.data) return false;
  const QString path = ScopePath(entry.scope);
  // Without a path for the scope the domain starts with an empty data object, and this counts as
  // success.
  if (path.isEmpty()) return true;
  if (entry.fileType != REG_FILE_TYPE_DB) {
    StorageLog::Assert(u"NOT SUPPORTED REG_FILE_TYPE"_s);
    return false;
  }
  // A failed read still yields a usable domain, but the flag keeps its contents from overwriting
  // the stored row.
  if (!RegistryDb::LoadDomain(path, entry.name, entry.data.get())) entry.loadFailed = true;
  return true;
}

bool CIMRegistry::SaveDomain(const tagRegistryDomain& entry) {
  const QString path = ScopePath(entry.scope);
  // Nothing is written in these two cases, yet the result is true, so true does not prove that a
  // row was stored.
  if (path.isEmpty() || entry.loadFailed) return true;
  if (entry.fileType != REG_FILE_TYPE_DB) {
    StorageLog::Assert(u"NOT SUPPORTED!"_s);
    return false;
  }
  return RegistryDb::SaveDomain(path, entry.name, entry.data.get());
}

bool CIMRegistry::AddDomain(const QString& name, LONG scope, LONG fileType, bool dropOnClose) {
  tagRegistryDomain entry;
  entry.name = name;
  entry.scope = scope;
  entry.fileType = fileType;
  if (!LoadDomainData(entry)) {
    StorageLog::Assert(u"LoadDomainData Failed"_s);
    return false;
  }
  entry.key = CIMRegistryKey::Make();
  entry.key->SetData(entry.data.get());
  entry.dropOnClose = dropOnClose;
  m_domains[name] = std::move(entry);
  return true;
}

HRESULT CIMRegistry::RegisterDomain(BSTR name, LONG fileType, LONG scope, IIMRegistryKey** key) {
  return RegisterDomainEx(name, fileType, scope, 0, key);
}

HRESULT CIMRegistry::RegisterDomainEx(BSTR name, LONG fileType, LONG scope, BOOL reload, IIMRegistryKey** key) {
  if (!name || !key) return E_INVALIDARG;
  const QString domain = ToQString(name);
  // The held entry is dropped without saving, so changes not yet written are lost and the data is
  // read anew.
  if (reload) m_domains.erase(domain);
  *key = nullptr;
  if (!m_domains.contains(domain)) {
    if (scope == REG_SCOPE_ALLUSER && !DatabaseFileExists(m_allUserPath)) {
      StorageLog::Assert(u"还没初始化AllUser的目录"_s);
    } else if (scope == REG_SCOPE_CURRENTUSER && !DatabaseFileExists(m_currentUserPath)) {
      StorageLog::Assert(u"还没初始化CurrentUser的目录"_s);
    } else {
      (void)AddDomain(domain, scope, fileType, true);
    }
  }
  const auto it = m_domains.find(domain);
  if (it == m_domains.end()) {
    StorageLog::Assert(u"RegisterDomainEx Failed?!"_s);
    return E_FAIL;
  }
  // A new entry starts with the flag set, and it survives only when this call has reload set. A
  // plain RegisterDomain therefore clears it, and the domain stays in memory after CloseDomain.
  it->second.dropOnClose = it->second.dropOnClose && reload;
  *key = ComPtr<IIMRegistryKey>(it->second.key.get()).Detach();
  return S_OK;
}

HRESULT CIMRegistry::ReservedOperation(BSTR, LONG, LONG, IUnknown*) {
  StorageLog::Assert(u"NOT SUPPORT YET!"_s);
  return E_NOTIMPL;
}

HRESULT CIMRegistry::OpenDomain(BSTR name, IIMRegistryKey** key) {
  if (!name || !key) return E_INVALIDARG;
  *key = nullptr;
  const QString domain = ToQString(name);
  if (!m_domains.contains(domain)) {
    // The current user's database comes first, and the first one that exists is taken even if it
    // has no row for this name; the domain then starts empty.
    for (const LONG scope : {REG_SCOPE_CURRENTUSER, REG_SCOPE_ALLUSER}) {
      if (!DatabaseFileExists(ScopePath(scope))) continue;
      if (!AddDomain(domain, scope, REG_FILE_TYPE_DB, false)) return E_FAIL;
      break;
    }
  }
  const auto it = m_domains.find(domain);
  if (it == m_domains.end()) return E_FAIL;
  *key = ComPtr<IIMRegistryKey>(it->second.key.get()).Detach();
  return S_OK;
}

HRESULT CIMRegistry::SetDomain(BSTR name, LONG scope, IBaseData* data) {
  const QString domain = ToQString(name);
  // The old entry goes before the data is checked, so a null argument still removes the domain
  // from memory.
  m_domains.erase(domain);
  if (!data) {
    StorageLog::Assert(u"CreateRegistryKey Failed"_s);
    return E_FAIL;
  }
  tagRegistryDomain entry;
  entry.name = domain;
  entry.scope = scope;
  entry.data = data;
  entry.key = CIMRegistryKey::Make();
  // The key gets the same object that the entry holds, which is the one SaveDomain packs.
  entry.key->SetData(data);
  const auto it = m_domains.insert_or_assign(domain, std::move(entry)).first;
  (void)SaveDomain(it->second);
  return S_OK;
}

HRESULT CIMRegistry::CloseDomain(BSTR name) {
  const auto it = m_domains.find(ToQString(name));
  // Closing a name that is not held is reported as S_FALSE, which is not a failure.
  if (it == m_domains.end()) return S_FALSE;
  (void)SaveDomain(it->second);
  // Entries without the flag stay loaded, so a later open returns the same key without reading the
  // database.
  if (it->second.dropOnClose) m_domains.erase(it);
  return S_OK;
}

HRESULT CIMRegistry::SaveAllDomains() {
  for (const auto& [name, entry] : m_domains) (void)SaveDomain(entry);
  m_domains.clear();
  return S_OK;
}
