// The host's list of registered client applications, the programs it started and not yet
// seen register, and the last snapshot; shared by every CIMAppManager of the process.
#pragma once

#include <functional>
#include <random>
#include <vector>

#include "marshald/app_manager.h"

namespace spanhost {

// How the sweep finds out whether a client still runs.
class Liveness {
 public:
  enum class Answer { Alive, Gone, NoAnswer };
  virtual ~Liveness() = default;
  virtual bool ProcessExists(DWORD processId) = 0;
  // Whether the client that registered `app` still has `window`, asked through its
  // connection with a short time-out (NoAnswer when it does not answer in time).
  virtual Answer ProbeWindow(IIMStdApp* app, LONG window) = 0;
};

struct AppEntry {
  DWORD processId = 0;
  WORD category = 0;
  WORD type = 0;
  DWORD uin = 0;
  LONG window = 0;
  DWORD noAnswerCount = 0;
  QString account;
  QString displayName;
  ComPtr<IIMStdApp> app;
};

struct PendingProcess {
  DWORD startTick = 0;
  DWORD processId = 0;
  WORD category = 0;
  WORD type = 0;
};

class AppList {
 public:
  explicit AppList(Liveness& liveness);

  // Drops the entries whose process or window is gone; records no-answer counts.
  void Sweep();
  std::size_t size() const { return m_entries.size(); }
  // Called with the entry count at the end of every sweep.
  void SetCountObserver(std::function<void(std::size_t)> observer) { m_countObserver = std::move(observer); }

  std::vector<AppEntry>& Entries() { return m_entries; }
  std::vector<PendingProcess>& Pending() { return m_pending; }
  Liveness& GetLiveness() { return m_liveness; }

  // The snapshot: its entries, number and read position.
  std::vector<AppEntry> snapshot;
  DWORD snapshotNumber = 0;
  std::size_t snapshotPosition = 0;
  DWORD NextSnapshotNumber() { return DWORD(m_random()); }

 private:
  bool Alive(AppEntry& entry);

  Liveness& m_liveness;
  std::vector<AppEntry> m_entries;
  std::vector<PendingProcess> m_pending;
  std::function<void(std::size_t)> m_countObserver;
  std::mt19937 m_random{std::random_device{}()};
};

// True when `entry` passes every comparison `option` selects among `allowed` bits.
bool Matches(const AppEntry& entry, const REGINFO& info, DWORD option, DWORD allowed);
// Same COM object (identity through IUnknown).
bool SameObject(IUnknown* a, IUnknown* b);

}  // namespace spanhost
