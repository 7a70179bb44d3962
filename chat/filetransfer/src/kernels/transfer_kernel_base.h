// What the send and the receive kernel share: the transfer's key, its long connection with
// the connection sink, its timers, its run state and result, its log and its events.
#pragma once

#include <QString>

#include "interfaces/file_transfer.h"
#include "kernels/transfer_environment.h"
#include "kernels/transfer_sinks.h"
#include "shared/module_log.h"

namespace talkpane {

class TransferKernelBase {
 public:
  TransferKernelBase(const TransferEnvironment& environment, const char16_t* tag, DWORD uin, DWORD cookie);
  virtual ~TransferKernelBase();
  TransferKernelBase(const TransferKernelBase&) = delete;
  TransferKernelBase& operator=(const TransferKernelBase&) = delete;

  int RunState() const { return m_runState; }
  bool Ended() const { return m_runState == TransferRunState::kEnd; }
  // The per-peer kernel's shared connection time-out ends the transfer.
  void ConnectionTimedOut();
  // The peer's cancel ends the transfer: as a failed connection when the connectors timed
  // out, else as cancelled, logged with `cancelledLog` (uin and session).
  void EndCancelledByPeer(IBaseData* cancel, const char16_t* cancelledLog);
  virtual void Complete(int result, IBaseData* data) = 0;

 protected:
  template <typename... Args>
  void Log(const char16_t* format, Args... args) const {
    ModuleLog::Write(u"-", 0, u"--", 2, m_tag, format, args...);
  }
  // Attaches the connection sink to the connection, which the kernel keeps.
  void KeepConnection(ComPtr<ILongConnection> connection);
  // Detaches the sink, closes the connection and drops it.
  void CloseConnection();
  void StartTimer(UINT id, UINT ms);
  void KillTimer(UINT id);
  void Raise(const std::function<void(IFileTransferEvent*, const GUID*)>& call) const;

  const TransferEnvironment& m_env;
  const char16_t* const m_tag;
  DWORD m_uin;  // a receive kernel reads it from its connection
  const DWORD m_cookie;
  GUID m_app{};
  DWORD m_sessionId = 0;
  int m_runState = TransferRunState::kNone;
  int m_result = TransferResultCode::kSuccess;
  ComPtr<ILongConnection> m_connection;
  ComPtr<ConnectionSink> m_connectionSink = ConnectionSink::Make();
  ComPtr<TimerForwarder> m_timer = TimerForwarder::Make();
};

// A new data object with one text; null when it cannot be made.
ComPtr<IBaseData> DataWithText(const char16_t* key, const QString& text);

}  // namespace talkpane
