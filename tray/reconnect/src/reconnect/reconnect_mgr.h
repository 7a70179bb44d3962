// The automatic reconnection: after a lost connection it counts down and signs in again by
// itself, waiting 20 seconds, then 1, 2, ... 30 minutes, then 30 minutes for ever, and only
// while the network is up. Its tip beside the tray icon shows the time left.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "common/reconnect.h"
#include "common/tray_services.h"
#include "interfaces/platform_core.h"
#include "port/com.h"
#include "port/visibility.h"

namespace notibar {

class CReconnectSink;
class CReconnectTip;

inline constexpr UINT kCountdownTimer = 101, kShowTipTimer = 102, kHideTipTimer = 103, kTipWatchTimer = 104;

// What the reconnection reaches outside itself; tests replace the parts.
struct ReconnectEnvironment {
  ServiceSource lookUp = LookUpService;
  std::function<bool()> networkUp;
  std::function<QString(const QString& key)> text;
  std::function<bool()> cursorOnTip;  // null: the desktop's cursor over the tip window

  static ReconnectEnvironment Platform();
};

class ZV_TEST_API CReconnectMgr
    : public ComObject<CReconnectMgr, SingleThreadCount, DispatchStub<IReconnectMgr>, DispatchStub<IIMComponent>> {
 public:
  CReconnectMgr();
  // The core makes components as IIMObject.
  HRESULT QueryInterface(REFIID riid, void** object) override;
  void SetEnvironment(ReconnectEnvironment environment) { m_env = std::move(environment); }

  HRESULT GetTipRect(RECT* rect) override;
  HRESULT ShowTipAt(int x, int y, int direction) override;
  HRESULT HideTipLater() override;
  HRESULT StopReconnect() override;
  HRESULT ReconnectNow(DWORD) override;
  HRESULT CancelReconnect(DWORD) override;

  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  // The call-backs, through the sink object.
  HRESULT OnTimer(UINT id);
  HRESULT OnNetLost();
  HRESULT OnNetRestored(LONG* relogin);
  HRESULT OnLoginSucc();
  HRESULT OnReloginResult(LONG code, IBaseData* data);

  // The tip while it exists (tests).
  CReconnectTip* Tip() const { return m_tip.get(); }
  UINT SecondsLeft() const { return m_secondsLeft; }

 protected:
  ~CReconnectMgr() override;

 private:
  void EnsureTip();
  bool CursorOnTip() const;
  void UpdateTipText();
  void StartRelogin();
  void HideTip();
  void ShowTip();

  ReconnectEnvironment m_env = ReconnectEnvironment::Platform();
  ComPtr<CReconnectSink> m_sink;
  std::unique_ptr<CReconnectTip> m_tip;
  UINT m_secondsLeft;
  UINT m_waitIndex = 0;
  bool m_active = true;
  bool m_stopped = false;
  bool m_manual = false;
  bool m_attempt = false;
  bool m_hovering = false;
  int m_tipX = 0, m_tipY = 0, m_tipDirection = 0;
};

}  // namespace notibar
