/*
 * Keeps two lists of server addresses in memory and copies each in full to its own registry array
 * whenever its manager changes it. Loading puts the configured servers first and the remembered
 * ones behind them. The session list is used up from its end, so order matters there, while the
 * balance list is drawn from at random. LoadOnce has to come before the other balance calls,
 * because it clears the list, and Reset before each round of TakeServer. The lists take no lock of
 * their own; only the random draw does.
 */
#include "server_address_lists.h"

#include <algorithm>
#include <ctime>
#include <mutex>

#include "interfaces/storage_registry.h"
#include "port/local_server.h"
#include "port/messages.h"
#include "session_log.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace {

// Returns an empty pointer when the registry or the domain cannot be had; loading then adds
// nothing and saving reports 0.
ComPtr<IIMRegistryKey> LoginDomain() {
  ComPtr<IIMRegistry> registry;
  if (!CsCmd::GetService(registry.Put()) || !registry) return {};
  ComPtr<IIMRegistryKey> key;
  BStr name(u"Login");
  if (FAILED(registry->RegisterDomain(name.get(), REG_FILE_TYPE_DB, REG_SCOPE_ALLUSER, key.Put()))) return {};
  return key;
}

}  // namespace

namespace LoginRandom {

int Next() {
  static std::mutex lock;
  static bool seeded = false;
  static DWORD x = 0;
  const std::lock_guard guard(lock);
  if (!seeded) {
    x = GetTickCount() + DWORD(std::time(nullptr)) * port::GetCurrentProcessId();
    seeded = true;
  }
  // Unsigned arithmetic wraps at 32 bits, which the sequence depends on. From x = 1 the new state
  // is 2745024, and its upper half gives 41.
  x = x * 214013u + 2531011u;
  return int((x >> 16) & 0x7FFF);
}

}  // namespace LoginRandom

// ---- one list ----

void CServerAddressList::Add(const ServerEntry& entry) {
  // Address and port are compared together, so one address on two ports makes two entries. An
  // entry already listed keeps its position.
  if (std::find(m_entries.begin(), m_entries.end(), entry) == m_entries.end()) m_entries.push_back(entry);
}

void CServerAddressList::RemoveAll(const ServerEntry& entry) { std::erase(m_entries, entry); }

void CServerAddressList::LoadSuccIPs() {
  const ComPtr<IIMRegistryKey> domain = LoginDomain();
  if (!domain) return;
  ComPtr<IBaseArray> array;
  BStr name(m_arrayName);
  if (FAILED(domain->OpenArrayData(name.get(), array.Put())) || !array) return;
  UINT count = 0;
  if (FAILED(array->GetCount(&count))) return;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    // An element that cannot be read is skipped, and the ones after it still load.
    if (FAILED(array->GetData(i, element.Put())) || !element) continue;
    ServerEntry entry;
    if (FAILED(element->GetWord(u"port", &entry.port))) entry.port = 0;
    (void)BaseData::GetStr(element.get(), u"ip", entry.address);
    Add(entry);
  }
}

int CServerAddressList::SaveSuccIPs() const {
  const ComPtr<IIMRegistryKey> domain = LoginDomain();
  if (!domain) return 0;
  ComPtr<IBaseArray> array;
  BStr name(m_arrayName);
  if (FAILED(domain->CreateArrayData(name.get(), array.Put())) || !array) return 0;
  (void)array->Clear();
  // The array was emptied just before, so entries removed from the list do not live on in the
  // registry.
  for (const ServerEntry& entry : m_entries) {
    ComPtr<IBaseData> element;
    if (FAILED(array->CreateData(element.Put())) || !element) return 0;
    element->SetWord(u"port", entry.port);
    element->SetStr(u"ip", BaseData::Wide(entry.address));
  }
  return 1;
}

// ---- balance servers ----

void CBalanceSvrIPMgr::LoadOnce() {
  if (!m_loadPending) return;
  // The flag drops before the load, so a load that finds nothing is not repeated either.
  m_loadPending = false;
  m_list.Clear();
  (void)LoadFromIns();
  m_list.LoadSuccIPs();
  (void)m_list.SaveSuccIPs();
}

bool CBalanceSvrIPMgr::LoadFromIns() {
  // Gaps in the numbering are allowed: an empty key is skipped and the later ones are still read.
  // Only keys 0 and 1 are logged when empty.
  for (int i = 0; i < 10; ++i) {
    const QString ipKey = u"NET_LOGIN_IP_%1"_s.arg(i);
    const QString address = DOR::LoadStringW(ipKey);
    if (address.isEmpty()) {
      if (i < 2) SessionLog::Write(SessionLog::kNormal, u"Login", u"%s is empty", SessionLog::Arg(ipKey));
      continue;
    }
    WORD port = 4000;
    WORD configured = 0;
    if (DOR::Config::GetWord(u"NET_LOGIN_PORT_%1"_s.arg(i), configured)) port = configured;
    SessionLog::Write(SessionLog::kNormal, u"Login", u"ip%d = \t%s:%d", i, SessionLog::Arg(address), int(port));
    m_list.Add({address, port});
  }
  if (!m_list.Entries().empty()) return true;
  SessionLog::Write(SessionLog::kNormal, u"Login", u"%s", u"CBalanceSvrIPMgr::_LoadFromIns出了问题，step1 IP载入不来!");
  return false;
}

bool CBalanceSvrIPMgr::GetBalanceServer(QString& address, WORD& port) {
  const auto& entries = m_list.Entries();
  if (entries.empty()) {
    SessionLog::Write(SessionLog::kNormal, u"Login", u"%s", u"LB地址用完了？！");
    return false;
  }
  // The list is not empty here, so the remainder is a valid index: a draw of 41 with three entries
  // gives 41 % 3 = 2, the last one.
  const ServerEntry& entry = entries[std::size_t(LoginRandom::Next()) % entries.size()];
  address = entry.address;
  port = entry.port;
  return true;
}

int CBalanceSvrIPMgr::OnSuccIP(const QString& address, WORD port) {
  m_list.Add({address, port});
  return m_list.SaveSuccIPs();
}

int CBalanceSvrIPMgr::OnConnFailIP(const QString& address, WORD port) {
  SessionLog::Write(SessionLog::kNormal, u"login", u"OnConnFailIP(%s:%d)", SessionLog::Arg(address), int(port));
  // The server also leaves the saved copy. LoadOnce does not load again, so even a configured
  // server stays out of this manager's list until OnSuccIP adds it.
  m_list.RemoveAll({address, port});
  return m_list.SaveSuccIPs();
}

// ---- session servers ----

int CSessionSvrIPMgr::Reset() {
  m_takes = 0;
  m_list.Clear();
  (void)LoadFromConfig();
  // Remembered servers go behind the configured ones and are therefore taken first; one that is
  // also configured keeps its configured place.
  m_list.LoadSuccIPs();
  return m_list.SaveSuccIPs();
}

bool CSessionSvrIPMgr::LoadFromConfig() {
  ComPtr<IBaseData> section;
  if (BaseConfig::GetConfigData(u"platform"_s, section.Put()) == S_OK && section) {
    for (int i = 0; i < 4; ++i) {
      QString address;
      if (!BaseData::GetStr(section.get(), BaseData::Wide(u"IM_SESSION_IP_%1"_s.arg(i)), address)) continue;
      WORD port = 0;
      if (FAILED(section->GetWord(BaseData::Wide(u"IM_SESSION_PORT_%1"_s.arg(i)), &port))) port = 0;
      m_list.Add({address, port});
      SessionLog::Write(SessionLog::kDetail, u"Login", u"载入会话：%s:%ld", SessionLog::Arg(address), LONG(port));
    }
  }
  if (!m_list.Entries().empty()) return true;
  SessionLog::Write(SessionLog::kNormal, u"Login", u"%s", u"配置的会话服务器列表为空？！");
  return false;
}

bool CSessionSvrIPMgr::TakeServer(QString& address, WORD& port) {
  const auto& entries = m_list.Entries();
  if (entries.empty() || m_takes >= 6) {
    SessionLog::Write(SessionLog::kNormal, u"Login", u"取Session过多：size=%ld, time=%ld", LONG(entries.size()),
                      LONG(m_takes));
    return false;
  }
  ++m_takes;
  // This must be a copy: RemoveAll erases from the very vector that `entries` refers to, so a
  // reference would no longer name the taken server.
  const ServerEntry taken = entries.back();
  m_list.RemoveAll(taken);
  if (!m_list.SaveSuccIPs()) return false;
  address = taken.address;
  port = taken.port;
  return true;
}

int CSessionSvrIPMgr::OnSessionSucc(const QString& address, WORD port) {
  // Add alone would leave a listed server where it is. Removing it first moves it to the end,
  // where TakeServer looks: A, B, C becomes B, C, A after a success on A.
  m_list.RemoveAll({address, port});
  m_list.Add({address, port});
  return m_list.SaveSuccIPs();
}
