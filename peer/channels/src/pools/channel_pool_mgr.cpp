/*
 * Carries each channel from connection attempt to reuse by moving it between lists. An attempt
 * enters through AddPrepare; once it has a channel, TakePrepared or PrepareToBusy takes the
 * channel out. ScanBusy sees by the reference count that a session has let go and offers the
 * channel to AddIdle, from where TakeIdle or IdleToBusy gives it to a later session. Attempts
 * removed on the way pass through SetAside and are deleted on a destroy tick. Entries name their
 * session by its call-back's address, so lookups must cope with a session already gone. Without
 * StartTimers nothing times out or ages unless OnTimer is called directly.
 */
#include "pools/channel_pool_mgr.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "common/timer.h"
#include "connectors/connector.h"
#include "helpers/bound_method.h"
#include "interfaces/cs_processor.h"
#include "manager/connector_context.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/module_log.h"

namespace peerway {

namespace {

constexpr char16_t kChannelPoolTag[] = u"ChannelPoolMgr";

template <typename... Args>
void Log(const char16_t* format, Args... args) {
  ModuleLog::Write(u"-", 0, u"--", 2, kChannelPoolTag, format, args...);
}

// Readable and not Closed.
bool IsLive(ILongCnnChannelSetup* channel) {
  int state = 0;
  return channel && SUCCEEDED(channel->GetState(&state)) && state != ChannelState::kClosed;
}

// Not Closed, and Idle unless the state cannot be read: ready to be handed to a session.
bool IsReady(ILongCnnChannelSetup* channel) {
  if (!channel) return false;
  int state = 0;
  // IsLive takes an unreadable state for dead; here it does not keep the channel from being handed
  // out.
  if (FAILED(channel->GetState(&state))) return true;
  return state == ChannelState::kIdle;
}

// A connection type covers a list of connector kinds. Idle entries store the connector kind but no
// connection type, so they are matched against that list.
bool BelongsToType(WORD connectorId, DWORD connectionType) {
  std::vector<WORD> kinds;
  ConnectionTypeToConnectorKinds(int(connectionType), kinds);
  return std::find(kinds.begin(), kinds.end(), connectorId) != kinds.end();
}

// This range check holds only while no other kind is numbered between kRelayApplyTcp and
// kRelayOpenUdp.
bool IsRelayConnector(WORD connectorId) {
  return connectorId >= ConnectorKind::kRelayApplyTcp && connectorId <= ConnectorKind::kRelayOpenUdp;
}

// Holds the id the next call will return, so the first one handed out is 1.
std::atomic<WORD> g_sequence{1};

}  // namespace

WORD NextSequenceId() {
  WORD id = g_sequence.load();
  WORD next = 0;
  do {
    // After 65535 the sum wraps to 0 in a WORD and becomes 1, which leaves 0 free to mean unset in
    // AddPrepare. A failed exchange reloads id, so next has to be worked out again on each pass.
    next = WORD(id + 1) == 0 ? 1 : WORD(id + 1);
  } while (!g_sequence.compare_exchange_weak(id, next));
  return id;
}

// Defined here because the header only forward-declares CConDBase, and the unique_ptr needs the
// complete type to delete the connector.
PrepareEntry::PrepareEntry() = default;
PrepareEntry::~PrepareEntry() = default;

ComPtr<IBaseData> MakeChannelSessionConfig(const SessionRecord& session) {
  ComPtr<IBaseData> config;
  if (!BaseData::CreateData(config.Put())) return {};
  BOOL realtimePreference = FALSE;
  BOOL realtimeRecv = FALSE;
  WORD realtimeCmd = 0;
  WORD targetVersion = 0;
  ComPtr<IBuffer> app;
  ILongConnectionConfig* source = session.config.get();
  // Without a configuration, the realtime and version values keep their zero defaults and the
  // application key is left out. The id, target and active flag come from the record either way.
  if (source) {
    (void)source->GetRealtimePreference(&realtimePreference);
    (void)source->GetRealtimeRecv(&realtimeRecv, &realtimeCmd);
    (void)source->GetTargetLongCnnVer(&targetVersion);
    (void)source->GetAppGuidBuffer(app.Put());
  }
  config->SetDword(LongCnnKey::kSessionId, session.sessionId);
  config->SetDword(LongCnnKey::kTargetUin, session.targetUin);
  config->SetBool(LongCnnKey::kActive, session.bActive);
  config->SetBool(LongCnnKey::kRealtimePreference, realtimePreference);
  config->SetBool(LongCnnKey::kRealtimeRecv, realtimeRecv);
  config->SetWord(LongCnnKey::kRealtimeRecvCmd, realtimeCmd);
  config->SetWord(LongCnnKey::kTargetLongCnnVer, targetVersion);
  if (app) config->SetMem(LongCnnKey::kAppGuid, app.get());
  return config;
}

CChannelPoolMgr::CChannelPoolMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_timerSink(CTimerAdapter<CChannelPoolMgr>::Make(this, &CChannelPoolMgr::OnTimer)) {}

CChannelPoolMgr::~CChannelPoolMgr() {
  (void)Timer::KillTimer(m_timerSink.get(), 0);
  // Nothing is withdrawn: the sender goes with the process.
  m_sessions.clear();
  m_prepare.clear();
  m_idle.clear();
  m_busy.clear();
  m_setAside.clear();
  // The sink is reference counted and was made with a plain this pointer, so it is detached before
  // the manager goes.
  m_timerSink->Detach();
}

bool CChannelPoolMgr::StartTimers() {
  const std::pair<UINT, UINT> timers[] = {{kPrepareTimer, kPrepareIntervalMs},
                                          {kBusyTimer, kBusyIntervalMs},
                                          {kIdleTimer, kIdleIntervalMs},
                                          {kDestroyTimer, kDestroyIntervalMs}};
  // Timers set before a refusal stay set; nothing is rolled back here.
  for (const auto& [id, interval] : timers)
    if (!Timer::SetTimer(interval, m_timerSink.get(), id)) return false;
  return true;
}

bool CChannelPoolMgr::RegisterSession(ILongCnnChnMgrCallback* callback, ILongConnectionConfig* config) {
  if (!callback || !config) return false;
  // The key is the call-back's address. The record holds a reference to that object, so no other
  // call-back can get the same address while the session is registered.
  if (m_sessions.count(MapIdOf(callback))) return true;
  SessionRecord record;
  if (FAILED(config->GetSessionId(&record.sessionId)) || FAILED(config->GetActive(&record.bActive)) ||
      FAILED(config->GetTargetUin(&record.targetUin)))
    return false;
  record.config = ComPtr<ILongConnectionConfig>(config);
  record.callback = ComPtr<ILongCnnChnMgrCallback>(callback);
  m_sessions.emplace(MapIdOf(callback), std::move(record));
  return true;
}

void CChannelPoolMgr::UnregisterSession(ILongCnnChnMgrCallback* callback) {
  const SessionMapId id = MapIdOf(callback);
  for (auto it = m_prepare.begin(); it != m_prepare.end();) {
    if ((*it)->sessionMapId != id) {
      ++it;
      continue;
    }
    // The entry leaves the list before SetAside stops its connector, so the lookups no longer find
    // it while that runs.
    std::unique_ptr<PrepareEntry> entry = std::move(*it);
    it = m_prepare.erase(it);
    SetAside(std::move(entry));
  }
  m_sessions.erase(id);
  // Runs after the record is erased, so references that went with it no longer count. Channels
  // already let go are offered for reuse now instead of on the next 500 ms tick, without a session
  // record to look up.
  ScanBusy();
}

void CChannelPoolMgr::Clear() {
  for (auto& entry : m_prepare) SetAside(std::move(entry));
  m_prepare.clear();
  m_sessions.clear();
  m_busy.clear();
  m_idle.clear();
  // Deletes the connectors at once instead of on the next destroy tick, so Clear must not be
  // called from within a connector's own call. SetAside has already withdrawn the notices and
  // stopped the connectors.
  m_setAside.clear();
}

SessionRecord* CChannelPoolMgr::FindSession(SessionMapId id) {
  const auto found = m_sessions.find(id);
  return found == m_sessions.end() ? nullptr : &found->second;
}

SessionRecord* CChannelPoolMgr::FindSession(DWORD sessionId, BOOL bActive, SessionMapId* id) {
  for (auto& [mapId, record] : m_sessions) {
    // BOOL is an integer, so both flags are reduced to bool first; 1 and -1 then count as equal.
    if (record.sessionId != sessionId || bool(record.bActive) != bool(bActive)) continue;
    if (id) *id = mapId;
    return &record;
  }
  return nullptr;
}

// The null check keeps a null argument from matching an attempt whose connector is already gone;
// the lookups by channel and by notice do the same. The result stays valid when the list grows,
// because each attempt is its own heap object.
PrepareEntry* CChannelPoolMgr::FindPrepareByConnector(const CConDBase* connector) {
  for (auto& entry : m_prepare)
    if (connector && entry->connector.get() == connector) return entry.get();
  return nullptr;
}

PrepareEntry* CChannelPoolMgr::FindPrepareByChannel(const ILongCnnChannelSetup* channel) {
  for (auto& entry : m_prepare)
    if (channel && entry->channel.get() == channel) return entry.get();
  return nullptr;
}

PrepareEntry* CChannelPoolMgr::FindPrepareByNotice(const IBaseData* notice) {
  for (auto& entry : m_prepare)
    if (notice && entry->pendingNotice.get() == notice) return entry.get();
  return nullptr;
}

PrepareEntry* CChannelPoolMgr::FindPrepare(SessionMapId id, WORD connectorId, DWORD connectionType) {
  for (auto& entry : m_prepare)
    if (entry->sessionMapId == id && entry->connectorId == connectorId &&
        (connectionType == 0 || entry->connectionType == connectionType))
      return entry.get();
  return nullptr;
}

// Ids come round again after 65535 draws and a caller may set its own, so session and connector
// must match too.
PrepareEntry* CChannelPoolMgr::FindPrepareBySequence(WORD sequenceId, SessionMapId id, WORD connectorId) {
  for (auto& entry : m_prepare)
    if (entry->sequenceId == sequenceId && entry->sessionMapId == id && entry->connectorId == connectorId)
      return entry.get();
  return nullptr;
}

// Points into the vector itself, so adding or erasing an idle entry can invalidate it, unlike a
// PrepareEntry pointer. The same goes for FindBusy.
IdleEntry* CChannelPoolMgr::FindIdle(const ILongCnnChannelSetup* channel) {
  for (auto& entry : m_idle)
    if (channel && entry.channel.get() == channel) return &entry;
  return nullptr;
}

BusyEntry* CChannelPoolMgr::FindBusy(const ILongCnnChannelSetup* channel) {
  for (auto& entry : m_busy)
    if (channel && entry.channel.get() == channel) return &entry;
  return nullptr;
}

// A closed channel that AgeIdle has not yet removed does not count, so it cannot keep a new one
// out of the list.
bool CChannelPoolMgr::HasLiveIdle(DWORD targetUin, WORD connectorId) {
  return std::any_of(m_idle.begin(), m_idle.end(), [&](const IdleEntry& entry) {
    return entry.targetUin == targetUin && entry.connectorId == connectorId && IsLive(entry.channel.get());
  });
}

ComPtr<ILongCnnChannelSetup> CChannelPoolMgr::TakeIdle(DWORD targetUin, DWORD connectionType) {
  for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
    if (it->targetUin != targetUin || !BelongsToType(it->connectorId, connectionType)) continue;
    if (!it->channel || !IsReady(it->channel.get())) continue;
    // The reference is moved out before the erase, so the channel outlives its entry. It is now in
    // no list, and ScanBusy can recycle it later only if it is given to MoveToBusy.
    ComPtr<ILongCnnChannelSetup> channel = std::move(it->channel);
    m_idle.erase(it);
    return channel;
  }
  return {};
}

ComPtr<ILongCnnChannelSetup> CChannelPoolMgr::TakePrepared(SessionMapId id, DWORD connectionType) {
  for (auto it = m_prepare.begin(); it != m_prepare.end(); ++it) {
    PrepareEntry& entry = **it;
    if (entry.sessionMapId != id || entry.connectionType != connectionType || entry.failed) continue;
    if (!entry.channel || !IsReady(entry.channel.get())) continue;
    // Moved out first, because SetAside releases whatever channel the entry still holds.
    ComPtr<ILongCnnChannelSetup> channel = std::move(entry.channel);
    std::unique_ptr<PrepareEntry> taken = std::move(*it);
    m_prepare.erase(it);
    SetAside(std::move(taken));
    return channel;
  }
  return {};
}

void CChannelPoolMgr::MoveToBusy(SessionMapId id, const SessionRecord& session, ILongCnnChannelSetup* channel,
                                 DWORD connectionType) {
  if (!channel) return;
  // The channel is listed even if the configuration cannot be made or set. Null channels are
  // turned away above because ScanBusy uses each entry's channel unchecked.
  if (const ComPtr<IBaseData> config = MakeChannelSessionConfig(session)) (void)channel->SetSessionConfig(config.get());
  m_busy.push_back({id, connectionType, ComPtr<ILongCnnChannelSetup>(channel)});
}

void CChannelPoolMgr::PrepareToBusy(const SessionRecord& session, PrepareEntry* entry) {
  // Only addresses are compared, so a pointer to an attempt no longer listed is ignored without
  // being read.
  const auto it = std::find_if(m_prepare.begin(), m_prepare.end(), [&](const auto& e) { return e.get() == entry; });
  if (it == m_prepare.end()) return;
  const ComPtr<ILongCnnChannelSetup> channel = std::move(entry->channel);
  // The attempt must have its channel by now: with none, MoveToBusy does nothing, yet the attempt
  // is still removed below.
  MoveToBusy(entry->sessionMapId, session, channel.get(), entry->connectionType);
  RemovePrepare(entry);
}

void CChannelPoolMgr::IdleToBusy(SessionMapId id, const SessionRecord& session, IdleEntry* entry) {
  const auto it = std::find_if(m_idle.begin(), m_idle.end(), [&](const IdleEntry& e) { return &e == entry; });
  if (it == m_idle.end()) return;
  // Read before the erase, after which the entry pointer is no longer usable.
  const DWORD connectionType = ConnectionTypeOf(it->connectorId);
  const ComPtr<ILongCnnChannelSetup> channel = std::move(it->channel);
  m_idle.erase(it);
  MoveToBusy(id, session, channel.get(), connectionType);
}

bool CChannelPoolMgr::AddIdle(ILongCnnChannelSetup* channel) {
  if (!channel) return false;
  ComPtr<IBaseData> connection;
  ComPtr<IBaseData> quality;
  WORD connectorId = 0;
  DWORD targetUin = 0;
  WORD connectionType = 0;
  BYTE lastFireReason = 0;
  // If one of these values cannot be read the channel is refused, and it is freed once the caller
  // drops the last reference.
  if (FAILED(channel->GetConnectionInfo(connection.Put())) || !connection ||
      FAILED(connection->GetWord(u"wConnectorId", &connectorId)) ||
      FAILED(connection->GetDword(u"dwTargetUin", &targetUin)) ||
      FAILED(connection->GetWord(u"wConnectionType", &connectionType)) ||
      FAILED(channel->GetQualityInfo(quality.Put())) || !quality ||
      FAILED(quality->GetByte(u"cLastFireReason", &lastFireReason)))
    return false;
  // Keeps at most one live channel for each pair of target and connector kind.
  if (HasLiveIdle(targetUin, connectorId)) {
    Log(u"Idle通道池中已经存在同类型通道，不再加入,dwTargetUin[%u] wCnnId[%d]", targetUin, int(connectorId));
    return false;
  }
  // A channel its peer fired for a reason of its own, or a relayed one, is not worth keeping long.
  const DWORD stay = lastFireReason == 2 || IsRelayConnector(connectorId) ? kShortStayStart : 0;
  Log(u"Idle通道池中增加新通道Chn Num[%d],dwTargetUin[%u] wCnnId[%d] ,超时起点 uStayTime[%u] MaxRecycleTime[%u]",
      int(m_idle.size()), targetUin, int(connectorId), stay, kMaxRecycleTime);
  m_idle.push_back({targetUin, connectorId, stay, ComPtr<ILongCnnChannelSetup>(channel)});
  return true;
}

PrepareEntry* CChannelPoolMgr::AddPrepare(std::unique_ptr<PrepareEntry> entry) {
  if (!entry) return nullptr;
  if (entry->sequenceId == 0) entry->sequenceId = NextSequenceId();
  m_prepare.push_back(std::move(entry));
  return m_prepare.back().get();
}

void CChannelPoolMgr::RemovePrepare(PrepareEntry* entry) {
  const auto it = std::find_if(m_prepare.begin(), m_prepare.end(), [&](const auto& e) { return e.get() == entry; });
  if (it == m_prepare.end()) return;
  // The object lives on in m_setAside until a destroy tick, so a connector whose call led here can
  // still return through it.
  std::unique_ptr<PrepareEntry> removed = std::move(*it);
  m_prepare.erase(it);
  SetAside(std::move(removed));
}

void CChannelPoolMgr::ClearProvide(SessionMapId id, DWORD connectionType) {
  // Without provide, an attempt no longer counts its waiting time in RunPrepareTimeouts, and
  // MarkPrepareFailed does not report it.
  for (auto& entry : m_prepare)
    if (entry->sessionMapId == id && entry->connectionType == connectionType) entry->provide = false;
}

void CChannelPoolMgr::MarkPrepareFailed(PrepareEntry* entry) {
  if (!entry) return;
  // Set before the early return, so TakePrepared also skips a failed attempt that has no session
  // or is not provided.
  entry->failed = true;
  const SessionRecord* session = FindSession(entry->sessionMapId);
  if (!session || !entry->provide) return;
  // With two provided attempts of one type, the first to fail finds the other running and stays
  // silent; the second then reports for the type.
  const bool othersRunning = std::any_of(m_prepare.begin(), m_prepare.end(), [&](const auto& other) {
    return other.get() != entry && other->sessionMapId == entry->sessionMapId &&
           other->connectionType == entry->connectionType && other->provide && !other->failed;
  });
  if (!othersRunning) ReportFailedType(*session, entry->connectionType);
}

int CChannelPoolMgr::CountChannels(DWORD targetUin) {
  // Busy and prepared entries carry no target, so it is looked up through their session. Entries
  // whose session is gone are not counted, nor are those set aside.
  const auto ofTarget = [&](SessionMapId id) {
    const SessionRecord* session = FindSession(id);
    return session && session->targetUin == targetUin;
  };
  int count =
      int(std::count_if(m_idle.begin(), m_idle.end(), [&](const IdleEntry& e) { return e.targetUin == targetUin; }));
  count +=
      int(std::count_if(m_busy.begin(), m_busy.end(), [&](const BusyEntry& e) { return ofTarget(e.sessionMapId); }));
  count +=
      int(std::count_if(m_prepare.begin(), m_prepare.end(), [&](const auto& e) { return ofTarget(e->sessionMapId); }));
  return count;
}

void CChannelPoolMgr::OnTimer(UINT id) {
  switch (id) {
    case kPrepareTimer:
      RunPrepareTimeouts();
      break;
    case kBusyTimer:
      ScanBusy();
      break;
    case kIdleTimer:
      AgeIdle();
      break;
    case kDestroyTimer:
      m_setAside.clear();
      break;
    default:
      break;
  }
}

void CChannelPoolMgr::RunPrepareTimeouts() {
  // Status of each (session, connection type): 0 an attempt still runs, 1 all failed
  // earlier, 2 all failed and one timed out in this pass.
  std::map<std::pair<SessionMapId, std::int32_t>, int> status;
  // elapsed counts one-second ticks: with the default timeout of 6, the sixth tick without a
  // channel gives 6 >= 6 and fails the attempt. The failed entry stays listed and only its
  // connector goes.
  for (auto& owned : m_prepare) {
    PrepareEntry& entry = *owned;
    bool timedOut = false;
    if (entry.channel && entry.connector) {
      // The channel is there, so the connector has done its work and is deleted from this tick.
      entry.connector.reset();
    } else if (entry.provide && !entry.failed && !entry.channel && ++entry.elapsed >= entry.timeout) {
      entry.failed = true;
      timedOut = true;
      if (entry.connector) {
        (void)entry.connector->Stop();
        entry.connector.reset();
      }
      if (const SessionRecord* session = FindSession(entry.sessionMapId))
        Log(u"连接超时,TargetUin[%u] SID[%u] bActive[%d],wCnnId[%d],MaxTimeOut[%d]", session->targetUin,
            session->sessionId, int(session->bActive), int(entry.connectorId), int(entry.timeout));
    }
    // The 0 sticks whatever the order: one attempt timed out and one running give 0 and no report.
    // Timed out plus failed earlier give 2. In later passes the same two give 1, so the report is
    // not repeated.
    int& pair = status.try_emplace({entry.sessionMapId, std::int32_t(entry.connectionType)}, 1).first->second;
    if (!entry.failed)
      pair = 0;
    else if (timedOut && pair != 0)
      pair = 2;
  }
  // Reports last: a session may ask for channels again from its call-back.
  for (const auto& [key, value] : status) {
    if (value != 2) continue;
    // Looked up afresh, since the call-back of an earlier report may have unregistered this
    // session.
    if (const SessionRecord* session = FindSession(key.first)) {
      Log(u"某类型所有连接超时,通知上层GetChnFailed,TargetUin[%u] SID[%u] bActive[%d],eCnnType[%d]", session->targetUin,
          session->sessionId, int(session->bActive), int(key.second));
      // The call-back may unregister the session and erase the record the pointer leads to; the
      // copy holds its own references.
      const SessionRecord copy = *session;
      ReportFailedType(copy, DWORD(key.second));
    }
  }
}

void CChannelPoolMgr::ScanBusy() {
  // The busy entry's own reference is the last one when the session has let go.
  std::vector<BusyEntry> released;
  for (auto it = m_busy.begin(); it != m_busy.end();) {
    // Release returns the count that remains. If the session and this entry hold one each, the
    // count goes 2, 3, 2 and the channel stays; a result of 1 means only the entry is left. An
    // extra reference held elsewhere delays recycling.
    it->channel->AddRef();
    if (it->channel->Release() != 1) {
      ++it;
      continue;
    }
    released.push_back(std::move(*it));
    it = m_busy.erase(it);
  }
  // Handled after the loop, when m_busy is settled. released keeps its references until the
  // function ends, so a closed channel, or one AddIdle refuses, is let go only then.
  for (BusyEntry& entry : released) {
    const SessionRecord* session = FindSession(entry.sessionMapId);
    int state = 0;
    if (SUCCEEDED(entry.channel->GetState(&state)) && state != ChannelState::kClosed) {
      if (session)
        Log(u"Busy通道池中的通道引用计数为1,移入Idle通道池中,dwTargetUin[%u] SID[%u] bActive[%d]", session->targetUin,
            session->sessionId, int(session->bActive));
      (void)AddIdle(entry.channel.get());
    } else if (session) {
      Log(u"Busy通道池中的通道已经死亡,回收之,dwTargetUin[%u] SID[%u] bActive[%d]", session->targetUin,
          session->sessionId, int(session->bActive));
    }
  }
}

void CChannelPoolMgr::AgeIdle() {
  for (auto it = m_idle.begin(); it != m_idle.end();) {
    it->stayTime += kIdleIntervalMs;
    // Starting from 0, the twelfth tick gives 120000, which is still kept, and the thirteenth
    // drops the channel. Starting from 115000, the first tick gives 125000 and drops it, so it
    // stays ten seconds at most.
    if (it->stayTime > kMaxRecycleTime) {
      Log(u"Idle通道池中的通道长时间没有使用,超时回收,dwTargetUin[%u] CnnID[%u]", it->targetUin,
          unsigned(it->connectorId));
      it = m_idle.erase(it);
    } else if (!IsLive(it->channel.get())) {
      Log(u"Idle通道池中的通道已经死亡,回收之,dwTargetUin[%u] CnnID[%u]", it->targetUin, unsigned(it->connectorId));
      it = m_idle.erase(it);
    } else {
      ++it;
    }
  }
}

void CChannelPoolMgr::SetAside(std::unique_ptr<PrepareEntry> entry) {
  if (!entry) return;
  WithdrawNotice(*entry);
  entry->channel = nullptr;
  if (entry->connector) (void)entry->connector->Stop();
  m_setAside.push_back(std::move(entry));
}

void CChannelPoolMgr::WithdrawNotice(PrepareEntry& entry) {
  if (!entry.pendingNotice) return;
  if (const auto sender = FindService<ICSSender>(m_services)) (void)sender->CancelByRequest(entry.pendingNotice.get());
  // Cleared even when no sender is found, so a second call does nothing and FindPrepareByNotice no
  // longer matches the entry.
  entry.pendingNotice = nullptr;
}

void CChannelPoolMgr::ReportFailedType(const SessionRecord& session, DWORD connectionType) {
  // Keeps the call-back object alive through OnResult, during which the session may unregister and
  // its record vanish. session must not be read after that call.
  const ComPtr<ILongCnnChnMgrCallback> callback = session.callback;
  ComPtr<IBaseData> data;
  if (!callback || !BaseData::CreateData(data.Put())) return;
  data->SetWord(LongCnnKey::kFeedbackFailedConnectorType, WORD(connectionType));
  (void)callback->OnResult(ChnMgrCallbackCode::kGetChannelFailed, data.get());
}

}  // namespace peerway
