/*
 * Answers the clients' calls by reading and changing one AppList that the objects share. Calls
 * that take a key check it first, then sweep the list so that they work on live entries, and then
 * search or edit it. The snapshot sits in the shared list as well: CreateAppSnapshot fills it and
 * EnumAppNext reads on from its position. Programs begun by CreateAppProcess wait in the pending
 * list until QueryPendingProcess finds them registered or ended.
 */
#include "app_manager.h"

#include "port/memory.h"
#include "port/messages.h"

namespace spanhost {

namespace {

// For such an option IsExistApp reports no match with S_OK, while the other callers fail with
// E_INVALIDARG.
bool TypeWithoutCategory(DWORD option) { return (option & kAppOptType) && !(option & kAppOptCategory); }

// A size smaller than kRegInfoSize passes; a null record or a larger size is refused.
bool UsableRecord(const REGINFO* info) { return info && info->dwSize <= kRegInfoSize; }

}  // namespace

CIMAppManager::CIMAppManager(AppList& list, ServerModule& module, QString callerKey)
    : m_list(list), m_module(module), m_key(std::move(callerKey)) {
  m_module.ObjectCreated();
  m_module.Lock();
}

CIMAppManager::~CIMAppManager() {
  m_module.Unlock();
  // RegisterApp and UnregisterApp sweep before they change the list, so the last count reported
  // can be out of date. This sweep comes before ObjectDestroyed so that the test for ending the
  // host sees a current one.
  m_list.Sweep();
  m_module.ObjectDestroyed();
}

bool CIMAppManager::KeyMatches(BSTR key) const {
  // A null key never matches; the comparison is exact, with case.
  return key && ToQString(key, true) == m_key;
}

HRESULT CIMAppManager::ExitPlatform() {
  m_list.Sweep();
  m_module.PostQuit();
  return S_OK;
}

HRESULT CIMAppManager::RegisterApp(REGINFO* pRegInfo, IIMStdApp* pApp) {
  port::TrimHeap();
  m_list.Sweep();
  if (!UsableRecord(pRegInfo)) return E_FAIL;
  if (!pApp || FAILED(pApp->CheckValid())) return E_INVALIDARG;
  // Compared by address; S_FALSE leaves the first entry as it was, even if the new record differs.
  for (const AppEntry& entry : m_list.Entries())
    if (entry.app.get() == pApp) return S_FALSE;
  AppEntry entry;
  entry.processId = pRegInfo->dwProcessId;
  entry.category = pRegInfo->wAppCat;
  entry.type = pRegInfo->wAppType;
  entry.uin = pRegInfo->dwUin;
  entry.window = pRegInfo->hWnd;
  entry.account = ToQString(pRegInfo->bsAccount, true);
  entry.displayName = ToQString(pRegInfo->bsAppDisplayName, true);
  entry.app = ComPtr<IIMStdApp>(pApp);
  m_list.Entries().push_back(std::move(entry));
  return S_OK;
}

HRESULT CIMAppManager::UnregisterApp(IIMStdApp* pApp) {
  if (!pApp) return E_FAIL;
  m_list.Sweep();
  auto& entries = m_list.Entries();
  // A pointer that was not registered also ends in S_OK.
  std::erase_if(entries, [pApp](const AppEntry& e) { return e.app.get() == pApp; });
  return S_OK;
}

HRESULT CIMAppManager::IsExistApp(BSTR bsKey, REGINFO* pRegInfo, DWORD dwOption, LONG* pbExist) {
  if (!pbExist || !KeyMatches(bsKey)) return E_INVALIDARG;
  m_list.Sweep();
  *pbExist = 0;
  if (!UsableRecord(pRegInfo) || TypeWithoutCategory(dwOption)) return S_OK;
  for (const AppEntry& entry : m_list.Entries()) {
    if (Matches(entry, *pRegInfo, dwOption, ~DWORD(0))) {
      *pbExist = 1;
      break;
    }
  }
  return S_OK;
}

HRESULT CIMAppManager::CreateAppSnapshot(BSTR bsKey, REGINFO* pAppInfo, DWORD dwOption, DWORD* pdwSnapshot) {
  if (!KeyMatches(bsKey) || !pAppInfo || !pdwSnapshot) return E_INVALIDARG;
  if (TypeWithoutCategory(dwOption)) return E_INVALIDARG;
  m_list.Sweep();
  // There is one snapshot for all clients: a new one replaces the old entries and number, so an
  // enumeration begun with the old number cannot go on. The entries are copies, so later
  // registrations do not show in it.
  m_list.snapshot.clear();
  for (const AppEntry& entry : m_list.Entries())
    if (Matches(entry, *pAppInfo, dwOption, kAppOptUin | kAppOptCategory | kAppOptType))
      m_list.snapshot.push_back(entry);
  m_list.snapshotPosition = 0;
  m_list.snapshotNumber = m_list.NextSnapshotNumber();
  *pdwSnapshot = m_list.snapshotNumber;
  return S_OK;
}

HRESULT CIMAppManager::EnumAppNext(DWORD dwSnapshot, IIMStdApp** ppNextApp) {
  if (dwSnapshot != m_list.snapshotNumber || !ppNextApp) return E_INVALIDARG;
  if (m_list.snapshotPosition >= m_list.snapshot.size()) return E_OUTOFMEMORY;
  // The position moves on before the entry is judged, so a failed call skips it. With entries A, B
  // and C, where B had not answered when the snapshot was made, four calls give A, E_FAIL, C and
  // E_OUTOFMEMORY.
  const AppEntry& entry = m_list.snapshot[m_list.snapshotPosition++];
  if (!entry.app || entry.noAnswerCount != 0) return E_FAIL;
  *ppNextApp = ComPtr<IIMStdApp>(entry.app).Detach();
  return S_OK;
}

HRESULT CIMAppManager::EnumApp(BSTR bsKey, IIMStdApp* pCurrApp, IIMStdApp** ppNextApp) {
  if (!KeyMatches(bsKey) || !ppNextApp) return E_INVALIDARG;
  m_list.Sweep();
  const auto& entries = m_list.Entries();
  std::size_t start = 0;
  if (pCurrApp) {
    // A current client that is not found leaves start at the end, so the call fails instead of
    // beginning again; one found at index 1 of 4 makes it 2.
    start = entries.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (SameObject(entries[i].app.get(), pCurrApp)) {
        start = i + 1;
        break;
      }
    }
  }
  for (std::size_t i = start; i < entries.size(); ++i) {
    if (entries[i].noAnswerCount == 0 && entries[i].app) {
      *ppNextApp = ComPtr<IIMStdApp>(entries[i].app).Detach();
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT CIMAppManager::ModifyApp(BSTR bsKey, IIMStdApp* pApp, REGINFO* pRegInfo, DWORD dwOption) {
  if (!KeyMatches(bsKey) || !pApp) return E_INVALIDARG;
  if (TypeWithoutCategory(dwOption)) return E_INVALIDARG;
  m_list.Sweep();
  for (AppEntry& entry : m_list.Entries()) {
    if (entry.app.get() != pApp) continue;
    // The record is read only for the fields the options select.
    if ((dwOption & (kAppOptAccount | kAppOptUin)) && !pRegInfo) return E_INVALIDARG;
    if (dwOption & kAppOptAccount) entry.account = ToQString(pRegInfo->bsAccount, true);
    if (dwOption & kAppOptUin) entry.uin = pRegInfo->dwUin;
    return S_OK;
  }
  return E_FAIL;
}

HRESULT CIMAppManager::GetAppNumber(BSTR bsKey, REGINFO* pRegInfo, DWORD dwOption, LONG* plAppNum) {
  if (!plAppNum || !KeyMatches(bsKey) || !UsableRecord(pRegInfo) || TypeWithoutCategory(dwOption)) return E_INVALIDARG;
  m_list.Sweep();
  LONG count = 0;
  for (const AppEntry& entry : m_list.Entries())
    if (Matches(entry, *pRegInfo, dwOption, kAppOptCategory | kAppOptType | kAppOptDisplayName)) ++count;
  *plAppNum = count;
  return S_OK;
}

HRESULT CIMAppManager::QueryPendingProcess(BSTR bsKey, WORD wAppCat, WORD wAppType, LONG* pbPending) {
  if (!KeyMatches(bsKey) || !pbPending) return E_INVALIDARG;
  m_list.Sweep();
  *pbPending = 0;
  auto& pending = m_list.Pending();
  // Ended processes go first, so that a program which died before registering is not reported as
  // pending.
  std::erase_if(pending, [this](const PendingProcess& p) { return !m_list.GetLiveness().ProcessExists(p.processId); });
  const auto& entries = m_list.Entries();
  for (auto it = pending.begin(); it != pending.end();) {
    if (it->category != wAppCat) {
      ++it;
      continue;
    }
    // A registered process is no longer pending and is erased. The first unregistered one of the
    // category settles the answer, and the rest wait for a later query.
    const bool registered =
        std::any_of(entries.begin(), entries.end(), [&](const AppEntry& e) { return e.processId == it->processId; });
    if (!registered) {
      *pbPending = 1;
      break;
    }
    it = pending.erase(it);
  }
  return S_OK;
}

HRESULT CIMAppManager::CreateAppProcess(BSTR bsKey, WORD wAppCat, WORD wAppType) {
  if (!KeyMatches(bsKey)) return E_INVALIDARG;
  m_list.Sweep();
  // The cast comes before the shift because a WORD would be widened to a signed int. Category 2
  // and type 3 give (2 << 16) | 3 = 131075.
  const QString path = m_module.AppPath((DWORD(wAppCat) << 16) | wAppType);
  if (path.size() <= 2) return E_FAIL;
  const DWORD processId = m_module.StartProcess(path);
  if (processId == 0) return E_FAIL;
  m_list.Pending().push_back(PendingProcess{GetTickCount(), processId, wAppCat, wAppType});
  return S_OK;
}

}  // namespace spanhost
