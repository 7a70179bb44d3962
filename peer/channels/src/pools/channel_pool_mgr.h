// The channel manager's bookkeeping: the registered sessions and every channel or
// connection attempt the manager knows of, in four lists (attempts being prepared, channels
// a session uses, channels waiting for reuse, attempts set aside for destruction), and the
// four timers that time out attempts, recycle channels their session let go, age the idle
// channels and destroy finished attempts. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "interfaces/long_connection_config.h"
#include "interfaces/peer_channel.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class CConDBase;
struct ITimerSink;
namespace peerway {
template <typename Owner>
class CTimerAdapter;
}  // namespace peerway

namespace peerway {

// The identity of a session's call-back object.
using SessionMapId = std::uintptr_t;

[[nodiscard]] inline SessionMapId MapIdOf(ILongCnnChnMgrCallback* callback) {
  return reinterpret_cast<SessionMapId>(callback);
}

struct SessionRecord {
  DWORD sessionId = 0;
  DWORD targetUin = 0;
  BOOL bActive = FALSE;
  ComPtr<ILongConnectionConfig> config;
  ComPtr<ILongCnnChnMgrCallback> callback;
};

// One connection attempt.
struct ZV_TEST_API PrepareEntry {
  static constexpr DWORD kDefaultTimeout = 6;  // seconds
  static constexpr DWORD kRelayTimeout = 20;

  PrepareEntry();
  ~PrepareEntry();
  PrepareEntry(const PrepareEntry&) = delete;
  PrepareEntry& operator=(const PrepareEntry&) = delete;

  SessionMapId sessionMapId = 0;
  WORD sequenceId = 0;
  bool provide = false;           // its channel goes straight to the session
  bool failed = false;            // failed or timed out
  bool bindInfoReceived = false;  // the connector reported its connection information
  std::unique_ptr<CConDBase> connector;
  ComPtr<IBaseData> pendingNotice;  // the connector-information notice sent for it
  bool peerWaiting = false;         // started from the peer's information
  DWORD elapsed = 0;                // seconds waited for a channel
  DWORD timeout = kDefaultTimeout;
  ComPtr<ILongCnnChannelSetup> channel;
  DWORD connectionType = 0;
  WORD connectorId = 0;
};

struct BusyEntry {
  SessionMapId sessionMapId = 0;
  DWORD connectionType = 0;
  ComPtr<ILongCnnChannelSetup> channel;
};

struct IdleEntry {
  DWORD targetUin = 0;
  WORD connectorId = 0;
  DWORD stayTime = 0;  // milliseconds
  ComPtr<ILongCnnChannelSetup> channel;
};

// The next sequence id of the module's counter: 1 to 65535, never 0.
ZV_TEST_API WORD NextSequenceId();

class ZV_TEST_API CChannelPoolMgr {
 public:
  enum TimerId : UINT { kPrepareTimer = 1, kBusyTimer = 2, kIdleTimer = 3, kDestroyTimer = 4 };
  static constexpr UINT kPrepareIntervalMs = 1000;
  static constexpr UINT kBusyIntervalMs = 500;
  static constexpr UINT kIdleIntervalMs = 10000;
  static constexpr UINT kDestroyIntervalMs = 5000;
  static constexpr DWORD kMaxRecycleTime = 120000;
  static constexpr DWORD kShortStayStart = 115000;

  // `services` gives the client-server sender that pending notices are withdrawn from.
  explicit CChannelPoolMgr(ServiceSource services);
  ~CChannelPoolMgr();
  CChannelPoolMgr(const CChannelPoolMgr&) = delete;
  CChannelPoolMgr& operator=(const CChannelPoolMgr&) = delete;

  // The four repeating timers, in order, stopping at the first refusal.
  [[nodiscard]] bool StartTimers();

  // An already registered call-back is success and changes nothing; a configuration whose
  // session id, active flag or target Uin cannot be read stores nothing.
  [[nodiscard]] bool RegisterSession(ILongCnnChnMgrCallback* callback, ILongConnectionConfig* config);
  // Stops the session's attempts (withdrawing their notices) and sets them aside, forgets the
  // session and scans the busy pool at once.
  void UnregisterSession(ILongCnnChnMgrCallback* callback);
  // Forgets every session, attempt and channel: the signed-in account changed.
  void Clear();

  [[nodiscard]] SessionRecord* FindSession(SessionMapId id);
  // The first session (in map order) with that session id and active flag.
  [[nodiscard]] SessionRecord* FindSession(DWORD sessionId, BOOL bActive, SessionMapId* id);
  [[nodiscard]] PrepareEntry* FindPrepareByConnector(const CConDBase* connector);
  [[nodiscard]] PrepareEntry* FindPrepareByChannel(const ILongCnnChannelSetup* channel);
  [[nodiscard]] PrepareEntry* FindPrepareByNotice(const IBaseData* notice);
  // connectionType 0 matches every type.
  [[nodiscard]] PrepareEntry* FindPrepare(SessionMapId id, WORD connectorId, DWORD connectionType = 0);
  [[nodiscard]] PrepareEntry* FindPrepareBySequence(WORD sequenceId, SessionMapId id, WORD connectorId);
  [[nodiscard]] IdleEntry* FindIdle(const ILongCnnChannelSetup* channel);
  [[nodiscard]] BusyEntry* FindBusy(const ILongCnnChannelSetup* channel);

  [[nodiscard]] bool HasLiveIdle(DWORD targetUin, WORD connectorId);
  // The channel (with a reference for the caller) of the first idle or ready prepared entry
  // that fits; the entry leaves its pool.
  [[nodiscard]] ComPtr<ILongCnnChannelSetup> TakeIdle(DWORD targetUin, DWORD connectionType);
  [[nodiscard]] ComPtr<ILongCnnChannelSetup> TakePrepared(SessionMapId id, DWORD connectionType);
  // Gives the channel the session's configuration and lists it as the session's.
  void MoveToBusy(SessionMapId id, const SessionRecord& session, ILongCnnChannelSetup* channel, DWORD connectionType);
  void PrepareToBusy(const SessionRecord& session, PrepareEntry* entry);
  void IdleToBusy(SessionMapId id, const SessionRecord& session, IdleEntry* entry);
  // Offers a channel its session let go; false when it is not kept.
  bool AddIdle(ILongCnnChannelSetup* channel);

  // Takes ownership. The new entry's sequence id comes from the module's counter unless the
  // caller set one.
  PrepareEntry* AddPrepare(std::unique_ptr<PrepareEntry> entry);
  // The entry leaves the prepare pool at once; its connector is stopped and deleted by the
  // next destruction tick, since it may still be on the call stack.
  void RemovePrepare(PrepareEntry* entry);
  void ClearProvide(SessionMapId id, DWORD connectionType);
  // Marks the attempt failed and tells its session (code 2) when no other provided attempt
  // of the same connection type is still running.
  void MarkPrepareFailed(PrepareEntry* entry);
  [[nodiscard]] int CountChannels(DWORD targetUin);

  void OnTimer(UINT id);

  // For tests and logs.
  [[nodiscard]] const std::vector<std::unique_ptr<PrepareEntry>>& Prepared() const { return m_prepare; }
  [[nodiscard]] const std::vector<BusyEntry>& Busy() const { return m_busy; }
  [[nodiscard]] const std::vector<IdleEntry>& Idle() const { return m_idle; }
  [[nodiscard]] std::size_t SetAsideCount() const { return m_setAside.size(); }

 private:
  void RunPrepareTimeouts();
  void ScanBusy();
  void AgeIdle();
  void SetAside(std::unique_ptr<PrepareEntry> entry);
  void ReportFailedType(const SessionRecord& session, DWORD connectionType);
  void WithdrawNotice(PrepareEntry& entry);

  ServiceSource m_services;
  ComPtr<CTimerAdapter<CChannelPoolMgr>> m_timerSink;
  std::map<SessionMapId, SessionRecord> m_sessions;
  std::vector<std::unique_ptr<PrepareEntry>> m_prepare;
  std::vector<BusyEntry> m_busy;
  std::vector<IdleEntry> m_idle;
  std::vector<std::unique_ptr<PrepareEntry>> m_setAside;
};

// The session's part of a channel's configuration ("..._LONGCNN_SES_CFG" and the realtime and
// application keys), read from its configuration; null when no data object can be made.
[[nodiscard]] ZV_TEST_API ComPtr<IBaseData> MakeChannelSessionConfig(const SessionRecord& session);

}  // namespace peerway
