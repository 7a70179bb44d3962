// The server-push receiver and the match object that selects the registered components by
// sub-command.
#pragma once

#include <deque>

#include "interfaces/cs_receiver.h"
#include "interfaces/extension.h"
#include "interfaces/platform_core.h"
#include "port/com.h"
#include "port/visibility.h"
#include "session_connection.h"

struct IBaseData;
struct IBuffer;
struct ITimerSink;
struct IProtocolParseBase;

class ZV_TEST_API CNetReceiverExtensionAgentMatch final
    : public ComObject<CNetReceiverExtensionAgentMatch, SingleThreadCount, DispatchStub<IIMExtensionAgentMatch>> {
 public:
  explicit CNetReceiverExtensionAgentMatch(DWORD number = 0);
  void SetNumber(DWORD number);
  HRESULT Match(IIMExtensionAgent* agent) override;

  // The number a "cmd" text names: hexadecimal after "0x", else decimal; reading stops at the
  // first character that is not a digit.
  static DWORD ParseCmd(const QString& text);

 private:
  DWORD m_number;
  QString m_text;
  ~CNetReceiverExtensionAgentMatch() = default;
};

class ZV_TEST_API CCSReceiver final
    : public ComObject<CCSReceiver, SingleThreadCount, ICSReceiver, ISessionPushConnection, DispatchStub<IIMObject>> {
 public:
  static constexpr UINT kStopTimer = 1;
  static constexpr UINT kFireTimer = 2;
  static constexpr UINT kReleaseTimer = 3;
  static constexpr std::size_t kRepeatLimit = 500;

  CCSReceiver();

  HRESULT StartMsgCache(DWORD stopTimeMs, DWORD fireTimeMs) override;
  HRESULT StopMsgCache() override;
  HRESULT FireMsgCache() override;
  // The repeat check starts afresh.
  HRESULT OnNewConnection() override;
  // Binds to the session processor; E_FAIL without it.
  HRESULT OnStart() override;
  // Releases every held push.
  HRESULT OnStop() override;

  // A received packet of `command`; only command 7 is taken.
  void OnPacket(WORD command, IBaseData* packet, IBaseData** outData, IUnknown** outObject);

  bool IsCaching() const { return m_caching; }
  bool IsFiring() const { return m_firing; }
  std::size_t CachedCount() const { return m_cache.size(); }

 private:
  class ProcessorSink;
  class TimerSink;
  struct Repeat {
    INT64 time;
    DWORD sender;
    WORD sequence;
    WORD command;
    WORD subCommand;
  };
  struct Held {
    WORD subCommand;
    ComPtr<IBaseData> data;
    ComPtr<IBuffer> body;
  };
  enum class Mode { Arrival, Release };

  ~CCSReceiver() override;
  bool IsRepeat(WORD command, WORD subCommand, DWORD sender, WORD sequence);
  // Hands every held push, oldest first, to the components it was held from.
  void ReleaseHeld();
  // True when some component was held back.
  bool Dispatch(WORD key, IBaseData* data, IBuffer* body, Mode mode);
  void OnTimer(UINT id);

  ComPtr<ProcessorSink> m_processorSink;
  ComPtr<IProtocolParseBase> m_decoder;
  std::deque<Repeat> m_repeats;
  std::deque<Held> m_cache;
  bool m_caching = false;
  bool m_firing = false;
  ComPtr<TimerSink> m_timerSink;
};
