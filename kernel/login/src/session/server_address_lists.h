// The balance servers (the IM centre's list, drawn from at random for each command 1) and
// the session servers (rebuilt at every sign-in, most recently successful first), each from
// the configuration plus the servers that worked before, remembered in the registry domain
// "Login".
#pragma once

#include <vector>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

struct ServerEntry {
  QString address;
  WORD port = 0;
  bool operator==(const ServerEntry&) const = default;
};

// A list that holds each entry once and mirrors itself into one array of the registry
// domain "Login".
class CServerAddressList {
 public:
  explicit CServerAddressList(const char16_t* arrayName) : m_arrayName(arrayName) {}

  const std::vector<ServerEntry>& Entries() const { return m_entries; }
  void Clear() { m_entries.clear(); }
  // Appends unless listed.
  void Add(const ServerEntry& entry);
  void RemoveAll(const ServerEntry& entry);
  // Appends the remembered entries that are not listed yet.
  void LoadSuccIPs();
  // 1 when the array was written.
  int SaveSuccIPs() const;

 private:
  const char16_t* m_arrayName;
  std::vector<ServerEntry> m_entries;
};

class ZV_TEST_API CBalanceSvrIPMgr {
 public:
  // Loads the configured and remembered servers, once per list.
  void LoadOnce();
  // A random entry; false (outputs untouched) when the list is empty.
  bool GetBalanceServer(QString& address, WORD& port);
  int OnSuccIP(const QString& address, WORD port);
  int OnConnFailIP(const QString& address, WORD port);
  const std::vector<ServerEntry>& Entries() const { return m_list.Entries(); }

 private:
  bool LoadFromIns();

  CServerAddressList m_list{u"BalanceSuccIPs"};
  bool m_loadPending = true;
};

class CSessionSvrIPMgr {
 public:
  // Configured and remembered servers again, take counter 0.
  int Reset();
  // The most recently successful server (the last entry); it leaves the list and its
  // remembered copy. At most six takes per sign-in.
  bool TakeServer(QString& address, WORD& port);
  int OnSessionSucc(const QString& address, WORD port);
  const std::vector<ServerEntry>& Entries() const { return m_list.Entries(); }

 private:
  bool LoadFromConfig();

  CServerAddressList m_list{u"SessionSuccIPs"};
  int m_takes = 0;
};

namespace LoginRandom {
// The module's draw: seeded once per process, then x = x * 214013 + 2531011, giving
// (x >> 16) & 0x7FFF.
int Next();
}  // namespace LoginRandom
