// How the active side follows its strategies: requesting channels by delay and level, what
// a hired channel or a failed request changes in each state, backups, and switching.
#include <algorithm>

#include "common/timer.h"
#include "helpers/bound_method.h"
#include "interfaces/long_connection_config.h"
#include "shared/base_data.h"
#include "smart/smart_channel_adapters.h"
#include "smart/smart_channel_log.h"
#include "smart/smart_channel_object.h"

using smart_channel_log::Write;
namespace St = SmartChannelState;

namespace {

// Delay timer ids, shared by every smart channel of the module: 1 and 2 are taken.
UINT g_lastDelayTimer = 2;

// When the counter wraps round to 0, the loop steps on past kGraceTimer, so a delay timer never
// takes one of the reserved ids.
UINT NextDelayTimerId() {
  do ++g_lastDelayTimer;
  while (g_lastDelayTimer <= CSmartChannel::kGraceTimer);
  return g_lastDelayTimer;
}

// A level index for a type the strategy does not know: the walk starts at the first level.
int LevelOrFirst(const ChannelStrategy& strategy, DWORD type) {
  const int level = strategy.LevelOf(type);
  return level == ChannelStrategy::kNoLevel ? 0 : level;
}

}  // namespace

// Without a configuration, or when its flag cannot be read, the side counts as passive.
bool CSmartChannel::IsActiveSide() const {
  BOOL active = FALSE;
  return m_config && SUCCEEDED(m_config->GetActive(&active)) && active;
}

// Keeps at most one request or hire per type outstanding: while there is one, the call changes
// nothing and returns true. The passive side gets false without a failure being counted, so the
// type is not marked as failed.
bool CSmartChannel::Request(DWORD type) {
  if (!IsActiveSide()) return false;
  TypeCounters& counters = Counters(type);
  if (counters.requested || counters.hiring) return true;
  const auto manager = ChannelMgr();
  // Raised before the call, because an answer that comes inside GetChannel has to find the request
  // already counted.
  ++counters.requested;
  // The manager may hand a channel over (code 1) or report a failure (code 2) before it returns.
  if (manager && SUCCEEDED(manager->GetChannel(m_mgrCallback.get(), type, 0))) return true;
  // An answer inside GetChannel may have taken the request off already; the check keeps it from
  // being lowered twice. With no manager the counter just goes from 1 back to 0.
  if (counters.requested) --counters.requested;
  ++counters.failures;
  return false;
}

// Asks for all types of a level that have not failed, not only the first one, and stops at the
// first level where something is under way. Types with a failure are skipped, so the walk does not
// ask for them again. A level at or past LevelCount gives false at once.
bool CSmartChannel::RequestLevelsFrom(const ChannelStrategy& strategy, int level) {
  for (; level < strategy.LevelCount(); ++level) {
    bool underWay = false;
    for (const DWORD type : strategy.Level(level))
      if (!Counters(type).failures && Request(type)) underWay = true;
    if (underWay) return true;
  }
  return false;
}

// Looks only at what has been asked for. A type still waiting for its delay timer does not count
// here, but it does in LevelHasWork.
bool CSmartChannel::LevelHasRequested(const ChannelStrategy& strategy, int level) {
  const auto& types = strategy.Level(level);
  return std::any_of(types.begin(), types.end(), [&](DWORD type) {
    const TypeCounters& counters = Counters(type);
    return counters.requested || counters.hiring;
  });
}

bool CSmartChannel::LevelHasWork(const ChannelStrategy& strategy, int level) {
  const auto& types = strategy.Level(level);
  return std::any_of(types.begin(), types.end(), [&](DWORD type) {
    const TypeCounters& counters = Counters(type);
    return counters.requested || counters.hiring || counters.delayTimer;
  });
}

bool CSmartChannel::AnyRequestedOrHiring() const {
  return std::any_of(m_counters.begin(), m_counters.end(),
                     [](const auto& entry) { return entry.second.requested || entry.second.hiring; });
}

// Tries the delay groups in rising order, then the on-demand types level by level. With delays 0,
// 500 and 2000, a group 0 that gets under way leaves timers of 500 and 2000 for the others. If
// group 0 fails outright, group 500 is asked for at once and the last type gets a timer of 2000 -
// 500 = 1500. An empty strategy fails in the first round, since all_of is true for no entries.
HRESULT CSmartChannel::ConnectPasses() {
  const auto& entries = m_creational.Entries();
  DWORD delay = 0;
  while (delay != ChannelStrategy::kOnDemand) {
    if (std::all_of(entries.begin(), entries.end(), [&](const StrategyEntry& e) { return Counters(e.type).failures; }))
      return E_FAIL;
    bool underWay = false;
    for (const StrategyEntry& entry : entries)
      if (!Counters(entry.type).failures && entry.delay == delay && Request(entry.type)) underWay = true;
    // The manager can answer inside Request, and what follows from that may have closed this
    // object; no timer may be started after that.
    if (m_state == St::kClosed) return E_FAIL;
    if (underWay) {
      for (const StrategyEntry& entry : entries)
        if (!Counters(entry.type).failures && entry.delay > delay && entry.delay != ChannelStrategy::kOnDemand)
          StartDelayTimer(entry.type, entry.delay - delay);
      Write(u"SmChn[%u] Connect E1", m_sessionId);
      return S_OK;
    }
    // kOnDemand lies above the real delays, so it doubles as "no later group": if nothing smaller
    // is found, it ends the loop.
    DWORD next = ChannelStrategy::kOnDemand;
    for (const StrategyEntry& entry : entries)
      if (entry.delay > delay && entry.delay < next) next = entry.delay;
    delay = next;
  }
  // Reached only when no delay group got under way. Only on-demand types are asked for here, and
  // the first level with a request under way ends the search.
  for (int level = 0; level < m_creational.LevelCount(); ++level) {
    bool underWay = false;
    for (const DWORD type : m_creational.Level(level))
      if (m_creational.Find(type)->delay == ChannelStrategy::kOnDemand && !Counters(type).failures && Request(type))
        underWay = true;
    if (m_state == St::kClosed) return E_FAIL;
    if (underWay) {
      Write(u"SmChn[%u] Connect E2", m_sessionId);
      return S_OK;
    }
  }
  return E_FAIL;
}

// A timer that cannot be set counts as a failure of the type, so later walks pass over it instead
// of waiting for a timer that will not fire.
void CSmartChannel::StartDelayTimer(DWORD type, UINT delayMs) {
  const UINT id = NextDelayTimerId();
  if (Timer::SetOnceTimer(delayMs, m_timerSink.get(), id))
    Counters(type).delayTimer = id;
  else
    ++Counters(type).failures;
}

void CSmartChannel::RemoveDelayTimers() {
  for (auto& [type, counters] : m_counters) {
    if (!counters.delayTimer) continue;
    (void)Timer::KillTimer(m_timerSink.get(), counters.delayTimer);
    counters.delayTimer = 0;
  }
}

// What a new channel means depends on the state at the moment it arrives, so the state is read
// once here and the handlers are free to change it.
void CSmartChannel::OnHired(ILongCnnChannel* channel) {
  switch (m_state.load()) {
    case St::kConnecting:
      OnHiredWhileConnecting(channel);
      break;
    case St::kConnected:
      TrimBackups();
      break;
    case St::kBackingUp:
      TrimBackups();
      // Backing up ends when the limit is reached, or when nothing is in flight and no further
      // request can be made. Otherwise the next backup is asked for, as Request allows one per
      // type at a time.
      if (HiredBackupCount() >= int(BackupLimit()))
        SetState(St::kConnected);
      else if (!AnyRequestedOrHiring() && !RequestBackups())
        SetState(St::kConnected);
      break;
    case St::kBroken:
      MakeCurrent(channel);
      RestartQualityTimer();
      NotifyConnected();
      // The listener may close this object while it is being told; setting kConnected then would
      // bring a closed object back.
      if (m_state == St::kClosed) return;
      SetState(St::kConnected);
      MaintainBackups();
      break;
    case St::kSwitching:
      OnHiredWhileSwitching(channel);
      break;
    default:
      break;
  }
}

// The first hired channel is put to use at once, but the state stays kConnecting while a better
// level still has work. With levels A, B, C and B hired while A is requested, B becomes current
// and C's delay timer is stopped. If A is hired later, it replaces B and the listener hears of a
// switch; if A fails, OnFailedWhileConnecting settles on B.
void CSmartChannel::OnHiredWhileConnecting(ILongCnnChannel* channel) {
  const ChannelStrategy& strategy = m_creational;
  // The count relies on the new channel being in m_held already: exactly one hired channel then
  // means that this is the first.
  const bool onlyHired = std::count_if(m_held.begin(), m_held.end(), [](const ComPtr<ILongCnnChannel>& held) {
                           int state = 0;
                           return SUCCEEDED(held->GetState(&state)) && state == ChannelState::kHired;
                         }) == 1;
  if (onlyHired) {
    MakeCurrent(channel);
    RestartQualityTimer();
    NotifyConnected();
    if (m_state == St::kClosed) return;
  }
  int level = strategy.LevelOf(TypeOf(channel));
  // A type the strategy does not know ranks behind all levels, so work on any level is preferred
  // to it.
  if (level == ChannelStrategy::kNoLevel) level = strategy.LevelCount();
  bool preferredUnderWay = false;
  for (int l = 0; l < level && !preferredUnderWay; ++l) preferredUnderWay = LevelHasWork(strategy, l);
  if (preferredUnderWay) {
    // Worse levels are no longer needed as a fallback. Timers of the channel's own level and of
    // better ones keep running.
    for (int l = level + 1; l < strategy.LevelCount(); ++l)
      for (const DWORD type : strategy.Level(l)) {
        TypeCounters& counters = Counters(type);
        if (counters.delayTimer) (void)Timer::KillTimer(m_timerSink.get(), std::exchange(counters.delayTimer, 0));
      }
    TrimBackups();
    return;
  }
  RemoveDelayTimers();
  if (channel != m_current.get()) {
    MakeCurrent(channel);
    NotifySwitched();
    if (m_state == St::kClosed) return;
  }
  SetState(St::kConnected);
  MaintainBackups();
}

void CSmartChannel::OnHiredWhileSwitching(ILongCnnChannel* channel) {
  const ChannelStrategy& strategy = m_switch;
  const DWORD type = TypeOf(channel);
  // A channel of the current one's priority is a backup that was still on its way when the switch
  // began, not a target of the switch.
  if (strategy.PriorityOf(type) == strategy.PriorityOf(TypeOf(m_current.get()))) {
    TrimBackups();
    return;
  }
  int level = strategy.LevelOf(type);
  if (level == ChannelStrategy::kNoLevel) level = strategy.LevelCount();
  // A better level that still has a request, a hire or a delay timer may yet deliver, so the
  // switch waits for it.
  for (int l = 0; l < level; ++l) {
    if (!LevelHasWork(strategy, l)) continue;
    if (!m_rollback) TrimBackups();
    return;
  }
  RemoveDelayTimers();
  SwitchTo(channel, !m_rollback);
}

void CSmartChannel::OnRequestFailed(DWORD type) {
  switch (m_state.load()) {
    case St::kConnecting:
      OnFailedWhileConnecting(type);
      break;
    case St::kBackingUp:
      // Only a failure at the current channel's priority bears on the backups, and only once
      // nothing else is in flight.
      if (m_creational.PriorityOf(type) == m_creational.PriorityOf(TypeOf(m_current.get())) && !AnyRequestedOrHiring())
        SetState(St::kConnected);
      break;
    case St::kBroken: {
      const int level = LevelOrFirst(m_creational, type);
      for (int l = 0; l < level; ++l)
        if (LevelHasRequested(m_creational, l)) return;
      // The level is given up only when each of its types has failed and none has a request, hire
      // or timer left; otherwise the next answer decides.
      for (const DWORD levelType : m_creational.Level(level)) {
        const TypeCounters& counters = Counters(levelType);
        if (!counters.failures || counters.requested || counters.hiring || counters.delayTimer) return;
      }
      if (RequestLevelsFrom(m_creational, level + 1)) return;
      CloseAndNotify(SmartChannelCloseReason::kChannelLost);
      break;
    }
    case St::kSwitching: {
      const int level = LevelOrFirst(m_switch, type);
      // The bound on LevelCount matters for an empty strategy, where LevelOrFirst still gives 0.
      for (int l = 0; l <= level && l < m_switch.LevelCount(); ++l)
        if (LevelHasRequested(m_switch, l)) return;
      if (RequestLevelsFrom(m_switch, level + 1)) return;
      // With no level left to try, the switch is given up and the current channel stays in use.
      SetState(St::kConnected);
      MaintainBackups();
      break;
    }
    default:
      break;
  }
}

// Walks down from the failed level until a hired channel is at least as good as the level reached,
// or until a level has something to wait for. With level 0 failed and a channel of level 1 hired,
// level 0 is tried once more through WaitOnLevel, and then the hired channel is taken at level 1.
// With neither, the object closes.
void CSmartChannel::OnFailedWhileConnecting(DWORD type) {
  const ChannelStrategy& strategy = m_creational;
  const int failedLevel = LevelOrFirst(strategy, type);
  for (int l = 0; l < failedLevel; ++l)
    if (LevelHasRequested(strategy, l)) return;
  ILongCnnChannel* best = BestHired(strategy);
  const int bestLevel = best ? strategy.LevelOf(TypeOf(best)) : ChannelStrategy::kNoLevel;
  for (int level = failedLevel; level < strategy.LevelCount(); ++level) {
    if (best && bestLevel <= level) {
      if (best != m_current.get()) {
        MakeCurrent(best);
        NotifySwitched();
        if (m_state == St::kClosed) return;
      }
      SetState(St::kConnected);
      MaintainBackups();
      return;
    }
    if (WaitOnLevel(level)) return;
  }
  CloseAndNotify(SmartChannelCloseReason::kNoChannel);
}

// Returns true when the level has something in flight, starting it if need be. With timers pending
// for delays 500, 500 and 2000, both types of 500 are asked for now and the third keeps its timer.
// On-demand types come last, when no delayed request got under way.
bool CSmartChannel::WaitOnLevel(int level) {
  const ChannelStrategy& strategy = m_creational;
  if (LevelHasRequested(strategy, level)) return true;
  DWORD soonest = ChannelStrategy::kOnDemand;
  for (const DWORD type : strategy.Level(level))
    if (Counters(type).delayTimer) soonest = std::min(soonest, strategy.Find(type)->delay);
  bool underWay = false;
  // The soonest delayed group of the level is asked for at once.
  for (const DWORD type : strategy.Level(level)) {
    TypeCounters& counters = Counters(type);
    if (!counters.delayTimer || strategy.Find(type)->delay != soonest) continue;
    (void)Timer::KillTimer(m_timerSink.get(), std::exchange(counters.delayTimer, 0));
    if (Request(type)) underWay = true;
  }
  if (underWay) return true;
  for (const DWORD type : strategy.Level(level))
    if (strategy.Find(type)->delay == ChannelStrategy::kOnDemand && !Counters(type).failures && Request(type))
      underWay = true;
  return underWay;
}

void CSmartChannel::MaintainBackups() {
  RemoveDelayTimers();
  const StrategyEntry* entry = m_creational.Find(TypeOf(m_current.get()));
  if (entry && entry->needBackup && HiredBackupCount() < int(BackupLimit())) {
    // Set before the requests, because a channel handed over inside GetChannel must find OnHired
    // in the backing-up state. If that call already returned to kConnected, the return below
    // leaves it so.
    SetState(St::kBackingUp);
    if (RequestBackups()) return;
  }
  SetState(St::kConnected);
}

bool CSmartChannel::RequestBackups() {
  const DWORD currentType = TypeOf(m_current.get());
  const int level = m_creational.LevelOf(currentType);
  if (level == ChannelStrategy::kNoLevel) return false;
  bool counted = false;
  for (const DWORD type : m_creational.Level(level)) {
    const TypeCounters& counters = Counters(type);
    // The current type is asked for even if it has failed before, since a channel of it is in use;
    // other types of the level drop out after a failure.
    if (counters.failures && type != currentType) continue;
    if (counters.hiring || Request(type)) counted = true;
  }
  return counted;
}

// Drops the worst held channels until the limit plus the current one remain. With a limit of 1 and
// backups of priority 2 and 5, the one of priority 5 goes, as larger numbers are worse. The
// current channel is passed over, whatever its priority.
void CSmartChannel::TrimBackups() {
  const ChannelStrategy& strategy = StrategyInUse();
  const std::size_t keep = std::size_t(BackupLimit()) + 1;
  while (m_held.size() > keep) {
    auto worst = m_held.end();
    int worstPriority = 0;
    for (auto it = m_held.begin(); it != m_held.end(); ++it) {
      if (*it == m_current) continue;
      const int priority = strategy.PriorityOf(TypeOf(it->get()));
      if (worst == m_held.end() || priority > worstPriority) {
        worst = it;
        worstPriority = priority;
      }
    }
    if (worst == m_held.end()) return;
    // The copy keeps the channel alive after the erase, and the erase comes first so that Drop
    // works on a channel no longer in m_held.
    const ComPtr<ILongCnnChannel> dropped = *worst;
    m_held.erase(worst);
    Drop(dropped, 3);
  }
}

// Starts a move to a level behind the current type's priority in m_switch. A null strategy keeps
// the one built earlier, with rollback off. A call during a switch succeeds without starting
// another.
HRESULT CSmartChannel::SwitchChn(IBaseData* strategy) {
  if (m_state == St::kSwitching) return S_OK;
  Write(u"SmChn[%u] SwitchChn S", m_sessionId);
  if (!m_config || !m_current) return E_ACCESSDENIED;
  // Callbacks on the way may release the last outside reference; this one keeps the object until
  // the method returns.
  const ComPtr<CSmartChannel> self(this);
  m_rollback = false;
  if (strategy) {
    ComPtr<IBaseArray> entries;
    if (FAILED(strategy->GetArray(u"arCnnStrategyConfig", entries.put())) || !m_switch.Build(entries.get()))
      return E_FAIL;
    BOOL rollback = FALSE;
    if (SUCCEEDED(strategy->GetBool(u"bRollback", &rollback))) m_rollback = rollback != FALSE;
  }
  RemoveDelayTimers();
  const int nextLevel = m_switch.LevelAfter(m_switch.PriorityOf(TypeOf(m_current.get())));
  if (nextLevel < m_switch.LevelCount()) {
    const auto& types = m_switch.Level(nextLevel);
    // A held channel of the next level makes a request needless, so the switch is done at once.
    for (const auto& held : Channels(m_held)) {
      if (held == m_current || std::find(types.begin(), types.end(), TypeOf(held.get())) == types.end()) continue;
      SwitchTo(held.get(), true);
      Write(u"SmChn[%u] SwitchChn E1", m_sessionId);
      return S_OK;
    }
  }
  // Has to precede the requests: a channel or failure reported inside them is then handled as part
  // of the switch.
  SetState(St::kSwitching);
  if (RequestLevelsFrom(m_switch, nextLevel)) {
    Write(u"SmChn[%u] SwitchChn E3", m_sessionId);
    return S_OK;
  }
  if (m_state == St::kClosed) return E_FAIL;
  SetState(St::kConnected);
  MaintainBackups();
  Write(u"SmChn[%u] SwitchChn E2", m_sessionId);
  return E_FAIL;
}

// Moves only to a channel that is already held and hired, and requests none. If there is none of
// that type, it fails and the held channels stay as they are.
HRESULT CSmartChannel::SwitchToConnector(WORD connectionType) {
  if (m_state != St::kConnected) return E_ACCESSDENIED;
  const ComPtr<CSmartChannel> self(this);
  if (TypeOf(m_current.get()) == connectionType) {
    DropOtherTypes();
    return S_OK;
  }
  for (const auto& held : Channels(m_held)) {
    int state = 0;
    if (TypeOf(held.get()) != connectionType || FAILED(held->GetState(&state)) || state != ChannelState::kHired)
      continue;
    MakeCurrent(held.get());
    NotifySwitched();
    DropOtherTypes();
    MaintainBackups();
    return S_OK;
  }
  return E_FAIL;
}
