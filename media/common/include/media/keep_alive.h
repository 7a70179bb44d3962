// The keep-alive of a media-server connection: a keep-alive request every minute, a look at the
// machine's network every half minute, and one report to the owner per break, whether the
// break is a lost or unsendable keep-alive or one the network library reports. The owner starts
// the timers at each successful login and stops them whenever it drops the connection. Main
// thread only.
#pragma once

#include <functional>

#include "port/com.h"

struct IBaseData;
class QString;
template <typename Owner>
class OwnerTimerSink;

namespace media {

class IKeepAliveOwner;
template <typename Owner>
class ReplyAdapter;

// The lines a server's keep-alive logs: a lost reply, and a keep-alive sent at the check
// because the network came back or went away.
struct KeepAliveTexts {
  const char16_t* timedOut;
  const char16_t* networkBack;
  const char16_t* networkDown;
};
extern const KeepAliveTexts kAudioKeepAliveTexts;
extern const KeepAliveTexts kVideoKeepAliveTexts;

class CCsKeepAlive {
 public:
  static constexpr UINT kKeepAliveTimer = 1;
  static constexpr UINT kCheckTimer = 2;
  static constexpr UINT kKeepAliveIntervalMs = 60000;
  static constexpr UINT kCheckIntervalMs = 30000;

  // `networkUp` tells whether the machine has a working network.
  CCsKeepAlive(IKeepAliveOwner* owner, const KeepAliveTexts& texts, std::function<bool()> networkUp = {});
  ~CCsKeepAlive();
  CCsKeepAlive(const CCsKeepAlive&) = delete;
  CCsKeepAlive& operator=(const CCsKeepAlive&) = delete;

  // At a successful login: the break is over, no keep-alive is on its way any more, and both
  // timers run.
  void StartTimers();
  // At a reset, a disconnect or a final failure: both timers stop, and a keep-alive still on
  // its way is forgotten (its processor drops it without a time-out).
  void StopTimers();
  // A break that the network library reports: 1 and nothing else while the check timer is not
  // running or a break is reported already, else the owner hears of it and 0.
  HRESULT RaiseNetbroken(LONG error);

  bool IsBroken() const { return m_broken; }
  bool IsOutstanding() const { return m_outstanding; }
  bool IsCheckTimerRunning() const { return m_checkTimerRunning; }

  // Call-backs of the timers and of the keep-alive request.
  void OnTimer(UINT id);
  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);

 private:
  void SendKeepAlive();
  void Check();
  void ReportBreak(const QString& reason);

  IKeepAliveOwner* m_owner;
  const KeepAliveTexts& m_texts;
  std::function<bool()> m_networkUp;
  ComPtr<OwnerTimerSink<CCsKeepAlive>> m_timerSink;
  ComPtr<ReplyAdapter<CCsKeepAlive>> m_replySink;
  bool m_checkTimerRunning = false;
  bool m_broken = false;
  bool m_outstanding = false;
};

}  // namespace media
