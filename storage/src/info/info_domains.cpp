/*
 * Hands out aspects by domain and name, creating both on first request, and writes them back in
 * the background with two alternating timers. A scan tick queues the names of the held aspects and
 * starts the commit timer. Each commit tick takes names off the queue until one aspect is written
 * or fails, and the tick that leaves the queue empty returns to the scan timer. The file path has
 * to be set before the first request.
 */
#include "info/info_domains.h"

#include "common/timer.h"
#include "log/storage_log.h"

using namespace Qt::StringLiterals;

HRESULT CIMInfoDomain::GetAspect(BSTR name, IIMInfoAspect** aspect) {
  if (!name || !aspect) return E_FAIL;
  const QString key = ToQString(name);
  ComPtr<CIMInfoAspect>& held = m_aspects[key];
  // The domain name and the key are joined with '$': key "b" in domain "a" makes the aspect "a$b".
  if (!held) held = CIMInfoAspect::Make(m_filePath, m_name + u'$' + key);
  *aspect = ComPtr<IIMInfoAspect>(held.get()).Detach();
  return S_OK;
}

ComPtr<CIMInfoAspect> CIMInfoDomain::FindAspect(const QString& name) const {
  const auto it = m_aspects.find(name);
  return it == m_aspects.end() ? nullptr : it->second;
}

void CIMInfoDomain::SetFilePath(const QString& path) {
  m_filePath = path;
  for (const auto& [name, aspect] : m_aspects) aspect->SetFilePath(path);
}

void InfoDomains::SetFilePath(const QString& path) {
  m_filePath = path;
  for (const auto& [name, domain] : m_domains) domain->SetFilePath(path);
}

HRESULT InfoDomains::GetAspect(BSTR domain, BSTR aspect, IIMInfoAspect** out) {
  if (!domain || !aspect || !out) return E_FAIL;
  // Checked before the map is touched, because a new domain takes its path from here.
  if (m_filePath.isEmpty()) {
    StorageLog::Assert(u"都还没有初始化路径就来了？等一会！"_s);
    return E_FAIL;
  }
  const QString name = ToQString(domain);
  ComPtr<CIMInfoDomain>& held = m_domains[name];
  if (!held) held = CIMInfoDomain::Make(name, m_filePath);
  return held->GetAspect(aspect, out);
}

void InfoDomains::StartCycle() { (void)Timer::SetTimer(kScanIntervalMs, m_timerSink, kScanTimer); }

void InfoDomains::Scan() {
  (void)Timer::KillTimer(m_timerSink, kScanTimer);
  for (const auto& [domainName, domain] : m_domains)
    for (const auto& [aspectName, aspect] : domain->Aspects()) m_queue.emplace_back(domainName, aspectName);
  (void)Timer::SetTimer(kCommitIntervalMs, m_timerSink, kCommitTimer);
}

bool InfoDomains::CommitNext() {
  while (!m_queue.empty()) {
    const auto [domainName, aspectName] = m_queue.front();
    m_queue.pop_front();
    const auto domain = m_domains.find(domainName);
    const ComPtr<CIMInfoAspect> aspect = domain == m_domains.end() ? nullptr : domain->second->FindAspect(aspectName);
    // S_FALSE does not use up the tick; the loop moves on to the next name.
    if (!aspect || aspect->Commit() == S_FALSE) continue;
    break;  // one written (or failed) aspect per tick
  }
  // Already false on the tick that handles the last name, so no extra empty tick follows.
  return !m_queue.empty();
}

void InfoDomains::OnTimer(UINT id) {
  switch (id) {
    case kScanTimer:
      Scan();
      break;
    case kCommitTimer:
      if (!CommitNext()) {
        (void)Timer::KillTimer(m_timerSink, kCommitTimer);
        (void)Timer::SetTimer(kScanIntervalMs, m_timerSink, kScanTimer);
      }
      break;
    default:
      StorageLog::Assert(u"unhandled case?!"_s);
  }
}

void InfoDomains::CommitAllAndRelease() {
  for (const auto& [domainName, domain] : m_domains)
    for (const auto& [aspectName, aspect] : domain->Aspects()) (void)aspect->Commit();
  m_domains.clear();
  m_queue.clear();
}
