// While signed in: a keep-alive (command 5) once a minute, and a network check every three
// seconds that sends one at once when the system reports the network down or the route to
// the session server changed. An unanswered or unsendable keep-alive reports a lost network;
// after a loss two "up" checks in a row report it restored.
#pragma once

#include "kernel/cs_request.h"
#include "port/bstr.h"
#include "port/com.h"
#include "shared/owner_sinks.h"

// The IM centre's side of the network events.
class INetStateSink {
 public:
  virtual void OnKickedOrNetLost(bool netLost, bool kicked, const QString& text) = 0;
  virtual void OnNetRestored() = 0;

 protected:
  ~INetStateSink() = default;
};

class CKeepAlive {
 public:
  static constexpr UINT kKeepAliveTimer = 8465;
  static constexpr UINT kNetCheckTimer = 8208;

  explicit CKeepAlive(INetStateSink* owner);
  // Stops both timers; a late reply or time-out reaches nothing.
  ~CKeepAlive();
  CKeepAlive(const CKeepAlive&) = delete;
  CKeepAlive& operator=(const CKeepAlive&) = delete;

  [[nodiscard]] HRESULT StartKeepAlive();
  HRESULT StopKeepAlive();
  void StartNetCheck();
  void StopNetCheck();

  HRESULT SendKeepAlive();
  void CheckNet();
  void OnNetOK();

  bool IsPending() const { return m_pending; }
  bool IsLost() const { return m_lost; }
  bool IsWatching() const { return m_watching; }
  bool IsKeepAliveRunning() const { return m_keepAliveRunning; }

 private:
  void OnTimer(UINT id);
  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  void ReportLost(const QString& text);

  ComPtr<OwnerTimerSink<CKeepAlive>> m_timerSink;
  ComPtr<CSReplyAdapter<CKeepAlive>> m_replyAdapter;
  INetStateSink* m_owner;
  bool m_pending = false;
  LONG m_checkCount = 0;
  bool m_watching = false;
  bool m_lost = false;
  bool m_keepAliveRunning = false;
};
