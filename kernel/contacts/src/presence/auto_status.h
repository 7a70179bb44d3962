// The automatic status of the own account: busy while another program fills the screen, away
// while the screen is locked, a chosen status after a time without input, and back to online
// when the cause ends. The contact status component owns it, runs its checks on its timers and
// tells it when the own status changes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

#include "interfaces/contact_status.h"
#include "port/com.h"
#include "shared/service_source.h"

struct IBaseData;
struct ITimerSink;

namespace presence {

// Settings of the automatic status, as stored under "AutoChangeStatusConfig".
struct AutoStatusConfig {
  BOOL noInput = 1;
  INT intervalSec = 300;
  WORD statusChangeTo = OnlineStatus::kAway;
  BOOL busyIfFullScreen = 1;
  BOOL awayIfLocked = 1;
};

// Why the own status was changed automatically.
enum class AutoCause { None = 0, NoInput = 1, Locked = 2, FullScreen = 3 };

class AutoStatus {
 public:
  // Ids of the two checks on the owner's timer sink.
  static constexpr UINT kCheckTimer = 3;
  static constexpr UINT kRestoreTimer = 4;

  // What the automatic status acts through besides the look-up and the timers.
  struct Owner {
    // The own status; none while the own account is not known.
    std::function<std::optional<WORD>()> ownStatus;
    std::function<HRESULT(WORD status)> changeOwnStatus;
  };

  AutoStatus(ServiceSource services, ITimerSink* timers, Owner owner);

  // Reads the stored settings, storing the defaults the first time.
  void LoadConfig();
  HRESULT SetConfig(IBaseData* config);
  HRESULT GetConfig(IBaseData** config) const;

  // The own status became online (starts watching) or something else (stops).
  void Start();
  void Stop();
  // The owner killed all its timers.
  void TimersKilled();

  AutoCause CurrentAutoCause() const { return m_cause; }
  bool IsWatching() const { return m_watching; }
  bool IsRestoring() const { return m_restoring; }
  const AutoStatusConfig& AutoConfig() const { return m_config; }
  // The two checks the timers run.
  void RunAutoStatusCheck();
  void RunRestoreCheck();

 private:
  bool SaveConfig();
  void StartRestoreCheck();
  void StopRestoreCheck();
  void Restore(const QString& text);
  std::uint64_t FindFullScreenWindow();
  bool IdleAtLeast(DWORD ms, bool* known);

  ServiceSource m_services;
  ITimerSink* m_timers;
  Owner m_owner;
  AutoStatusConfig m_config;
  AutoCause m_cause = AutoCause::None;
  DWORD m_fullScreenSeconds = 0;
  DWORD m_lockSeconds = 0;
  std::uint64_t m_fullScreenWindow = 0;
  bool m_watching = false;
  bool m_restoring = false;
};

}  // namespace presence
