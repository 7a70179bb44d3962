/*
 * Changes the own status through two timers that take turns. The check timer runs
 * RunAutoStatusCheck, which tries full screen, lock and missing input in that order, notes the
 * reason in m_cause and hands over to the restore timer. That one runs RunRestoreCheck, which
 * tests the noted cause alone and sets the status back to online through Restore. Restore does not
 * arm the check timer again; that takes a call of Start while the own status is online.
 */
#include "presence/auto_status.h"

#include "common/timer.h"
#include "interfaces/storage_registry.h"
#include "port/bstr.h"
#include "port/desktop_activity.h"
#include "presence/presence_util.h"

using namespace Qt::StringLiterals;

namespace presence {
namespace {

constexpr const char16_t* kDomain = u"StatusConfig";
constexpr const char16_t* kKey = u"AutoChangeStatusConfig";
constexpr const char16_t* kRestoreTag = u"CCCSNPLog";
constexpr DWORD kCheckIntervalMs = 30000;
constexpr DWORD kRestoreIntervalMs = 1000;
// Must stay equal to kCheckIntervalMs in seconds, because a run of the check adds this much to its
// counters instead of reading a clock.
constexpr DWORD kCheckStepSec = 30;
constexpr DWORD kSlowCheckSec = 60;
constexpr INT kShortestIntervalSec = 30;

// Serves both SaveConfig and GetConfig, so stored settings and those handed to callers use the
// same names, which SetConfig reads too.
void WriteConfig(IBaseData* data, const AutoStatusConfig& config) {
  data->SetBool(u"bAutoChangeIfNoInputEvent", config.noInput);
  data->SetInt(u"nIntervalOfNoInputEvent_Sec", config.intervalSec);
  data->SetWord(u"wStatusChangeTo", config.statusChangeTo);
  data->SetBool(u"bBusyIfAppFullScreen", config.busyIfFullScreen);
  data->SetBool(u"bAwayIfLockComputer", config.awayIfLocked);
}

}  // namespace

AutoStatus::AutoStatus(ServiceSource services, ITimerSink* timers, Owner owner)
    : m_services(std::move(services)), m_timers(timers), m_owner(std::move(owner)) {}

void AutoStatus::LoadConfig() {
  // Defaults come first, so the early returns below still leave a complete set of settings.
  m_config = AutoStatusConfig{};
  m_cause = AutoCause::None;
  m_fullScreenSeconds = 0;
  m_lockSeconds = 0;
  m_fullScreenWindow = 0;
  if (!FindService<IIMRegistry>(m_services)) {
    Assert(u"pRegistry"_s);
    return;
  }
  const ComPtr<IIMRegistryKey> domain = RegistryDomain(m_services, kDomain);
  if (!domain) {
    Assert(u"pAutoChangeStatusConfig"_s);
    return;
  }
  ComPtr<IBaseData> stored;
  if (SUCCEEDED(domain->OpenKeyData(BStr(kKey).get(), stored.Put())) && stored) {
    (void)stored->GetBool(u"bAutoChangeIfNoInputEvent", &m_config.noInput);
    (void)stored->GetInt(u"nIntervalOfNoInputEvent_Sec", &m_config.intervalSec);
    (void)stored->GetWord(u"wStatusChangeTo", &m_config.statusChangeTo);
    (void)stored->GetBool(u"bBusyIfAppFullScreen", &m_config.busyIfFullScreen);
    (void)stored->GetBool(u"bAwayIfLockComputer", &m_config.awayIfLocked);
    return;
  }
  // SaveConfig opens the key but does not create it, so the key has to exist before the defaults
  // can be written.
  if (FAILED(domain->CreateKeyData(BStr(kKey).get(), stored.Put())) || !stored) {
    Assert(u"CreateTXData"_s);
    return;
  }
  if (!SaveConfig()) Assert(u"SaveAutoChangeConfig"_s);
}

bool AutoStatus::SaveConfig() {
  const ComPtr<IIMRegistryKey> domain = RegistryDomain(m_services, kDomain);
  ComPtr<IBaseData> stored;
  if (!domain || FAILED(domain->OpenKeyData(BStr(kKey).get(), stored.Put())) || !stored) {
    Assert(QString());
    return false;
  }
  WriteConfig(stored.get(), m_config);
  return SaveRegistryDomain(m_services, kDomain);
}

HRESULT AutoStatus::SetConfig(IBaseData* config) {
  if (!config) return E_INVALIDARG;
  // Changes are collected in a copy, so a request refused further down leaves the current settings
  // untouched.
  AutoStatusConfig next = m_config;
  BOOL noInput = 0;
  if (SUCCEEDED(config->GetBool(u"bAutoChangeIfNoInputEvent", &noInput))) {
    if (noInput) {
      INT interval = 0;
      WORD target = 0;
      if (FAILED(config->GetInt(u"nIntervalOfNoInputEvent_Sec", &interval)) ||
          FAILED(config->GetWord(u"wStatusChangeTo", &target)))
        return E_INVALIDARG;
      if (interval < kShortestIntervalSec) {
        Assert(u"时间太小！"_s);
        return E_INVALIDARG;
      }
      if (!OnlineStatus::IsOnline(target)) return E_INVALIDARG;
      next.noInput = 1;
      next.intervalSec = interval;
      next.statusChangeTo = target;
    } else {
      // Switching this off also clears the interval and the target, which is why switching it on
      // demands both again.
      next.noInput = 0;
      next.intervalSec = 0;
      next.statusChangeTo = 0;
    }
  }
  (void)config->GetBool(u"bAwayIfLockComputer", &next.awayIfLocked);
  (void)config->GetBool(u"bBusyIfAppFullScreen", &next.busyIfFullScreen);
  m_config = next;
  if (!SaveConfig()) {
    Assert(u"SaveAutoChangeConfig"_s);
    return E_FAIL;
  }
  if (m_config.noInput || m_config.busyIfFullScreen || m_config.awayIfLocked) {
    Start();
  } else {
    (void)Timer::KillTimer(m_timers, kCheckTimer);
    m_watching = false;
    m_fullScreenSeconds = 0;
    m_lockSeconds = 0;
  }
  return S_OK;
}

HRESULT AutoStatus::GetConfig(IBaseData** config) const {
  if (!config) {
    Assert(QString());
    return E_INVALIDARG;
  }
  ComPtr<IBaseData> data = NewData();
  if (!data) return E_FAIL;
  WriteConfig(data.get(), m_config);
  *config = data.Detach();
  return S_OK;
}

// Starts from a clean state whatever the status is: counters, cause and restore timer are reset
// even when the status is not online, and just the arming of the check timer depends on it. While
// the own status is unknown, nothing is touched.
void AutoStatus::Start() {
  const std::optional<WORD> status = m_owner.ownStatus();
  if (!status) return;
  m_fullScreenSeconds = 0;
  m_lockSeconds = 0;
  m_cause = AutoCause::None;
  StopRestoreCheck();
  if (*status != OnlineStatus::kOnline) return;
  (void)Timer::KillTimer(m_timers, kCheckTimer);
  (void)Timer::SetTimer(kCheckIntervalMs, m_timers, kCheckTimer);
  m_watching = true;
}

// Leaves m_cause as it is, unlike Start, so CurrentAutoCause still gives the last reason
// afterwards.
void AutoStatus::Stop() {
  (void)Timer::KillTimer(m_timers, kCheckTimer);
  m_watching = false;
  m_fullScreenSeconds = 0;
  m_lockSeconds = 0;
  StopRestoreCheck();
}

void AutoStatus::TimersKilled() {
  m_watching = false;
  m_restoring = false;
}

// The check timer goes first, so that no second cause is looked for while the first one lasts.
void AutoStatus::StartRestoreCheck() {
  (void)Timer::KillTimer(m_timers, kCheckTimer);
  m_watching = false;
  (void)Timer::KillTimer(m_timers, kRestoreTimer);
  (void)Timer::SetTimer(kRestoreIntervalMs, m_timers, kRestoreTimer);
  m_restoring = true;
}

void AutoStatus::StopRestoreCheck() {
  (void)Timer::KillTimer(m_timers, kRestoreTimer);
  m_restoring = false;
}

std::uint64_t AutoStatus::FindFullScreenWindow() {
  port::FullScreenWindow window;
  if (!port::CurrentDesktopActivity().ActiveFullScreenWindow(&window) || window.id == 0) return 0;
  // Both sides must reach the screen's size: a window of 1920 by 1040 on a screen of 1920 by 1080
  // does not count.
  if (window.width < window.screenWidth || window.height < window.screenHeight) return 0;
  Log(u"AutoStatusDetect",
      u"FullApp Detected，Window Name:[%1]，Window Size:[%2], [%3]，Current Screen Size:[%4], [%5]"_s.arg(
          window.title, QString::number(window.width), QString::number(window.height),
          QString::number(window.screenWidth), QString::number(window.screenHeight)),
      kLogDetail);
  // A window of this program is logged but reported as 0, the value for no full-screen window.
  return window.ownProcess ? 0 : window.id;
}

// `known` keeps an unreadable idle time apart from a short one; without it a failed reading would
// look like fresh input and RunRestoreCheck would restore the status.
bool AutoStatus::IdleAtLeast(DWORD ms, bool* known) {
  DWORD idle = 0;
  *known = port::CurrentDesktopActivity().IdleMilliseconds(&idle);
  return *known && idle >= ms;
}

void AutoStatus::RunAutoStatusCheck() {
  if (m_config.busyIfFullScreen) {
    // With steps of 30 and a limit of 60, every second run looks at the screen: the counter goes
    // 30, 60, then back to 0. The lock check below counts the same way.
    m_fullScreenSeconds += kCheckStepSec;
    if (m_fullScreenSeconds >= kSlowCheckSec) {
      m_fullScreenSeconds = 0;
      const std::uint64_t window = FindFullScreenWindow();
      if (window != m_fullScreenWindow) {
        // A first sighting is just remembered. A window found at second 60 can therefore lead to
        // busy at second 120 at the earliest, and a different window starts the wait again.
        m_fullScreenWindow = window;
      } else if (window != 0) {
        // The same window at two checks in a row.
        m_fullScreenWindow = 0;
        if (SUCCEEDED(m_owner.changeOwnStatus(OnlineStatus::kBusy))) {
          // Set after the status change, because a call of Start during that change would clear
          // the cause again. If the change fails, the other causes still get their turn.
          m_cause = AutoCause::FullScreen;
          StartRestoreCheck();
          return;
        }
      }
    }
  }
  if (m_config.awayIfLocked) {
    m_lockSeconds += kCheckStepSec;
    if (m_lockSeconds >= kSlowCheckSec) {
      m_lockSeconds = 0;
      if (port::CurrentDesktopActivity().IsScreenLocked() && SUCCEEDED(m_owner.changeOwnStatus(OnlineStatus::kAway))) {
        m_cause = AutoCause::Locked;
        StartRestoreCheck();
        return;
      }
    }
  }
  if (m_config.noInput) {
    bool known = false;
    // The stored interval is in seconds and the idle time in milliseconds: the default 300 becomes
    // 300000.
    const bool idle = IdleAtLeast(DWORD(m_config.intervalSec) * 1000, &known);
    if (!known) return;
    if (idle && SUCCEEDED(m_owner.changeOwnStatus(m_config.statusChangeTo))) {
      m_cause = AutoCause::NoInput;
      StartRestoreCheck();
    }
  }
}

void AutoStatus::RunRestoreCheck() {
  switch (m_cause) {
    case AutoCause::NoInput: {
      bool known = false;
      const bool idle = IdleAtLeast(DWORD(m_config.intervalSec) * 1000, &known);
      // Needs a successful reading; otherwise the automatic status stays until a later run can
      // tell.
      if (known && !idle) Restore(u"检测到输入，恢复状态"_s);
      break;
    }
    case AutoCause::Locked:
      if (!port::CurrentDesktopActivity().IsScreenLocked()) Restore(u"计算机锁定解除，恢复状态"_s);
      break;
    case AutoCause::FullScreen:
      // Asks for any full-screen window, not the one that set the status, so moving from one
      // full-screen program to another keeps busy.
      if (FindFullScreenWindow() == 0) Restore(u"退出全屏，恢复状态"_s);
      break;
    case AutoCause::None:
      break;
  }
}

// The timer and the cause are cleared before the status changes, so code that runs during the
// change already sees no automatic cause.
void AutoStatus::Restore(const QString& text) {
  StopRestoreCheck();
  m_cause = AutoCause::None;
  Log(kRestoreTag, text);
  (void)m_owner.changeOwnStatus(OnlineStatus::kOnline);
}

}  // namespace presence
