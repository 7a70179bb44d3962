// The tray service: shows the own status as the tray icon and the account as its tooltip,
// keeps the pending messages and blinks with the newest sender's picture, opens the pending
// message on a click and offers the tray menu on a right click.
#pragma once

#include <functional>

#include <QString>

#include "common/tray_services.h"
#include "interfaces/platform_core.h"
#include "interfaces/tray.h"
#include "manager/pending_list.h"
#include "manager/tray_menus.h"
#include "manager/tray_pictures.h"
#include "port/com.h"
#include "port/visibility.h"

namespace notibar {

class CNotibarMgrSink;

// What the manager reaches outside itself; tests replace the parts.
struct TrayMgrEnvironment {
  ServiceSource lookUp = LookUpService;
  std::function<ComPtr<ITrayIcon>()> makeIcon;  // a new tray icon object
  std::function<DWORD()> selfUin;
  std::function<DWORD()> exitState;  // non-zero while the program exits
  std::function<INT64()> now;        // server time in seconds
  std::function<QIcon(const QString&)> loadIcon;
  std::function<std::vector<QIcon>(const QString& mainType, const QString& key)> messageFrames;
  std::function<void(UINT menuMode, WORD ownStatus, HWND owner)> trackMenu;

  static TrayMgrEnvironment Platform();
};

inline constexpr UINT kOpenTimer = 104;
inline constexpr DWORD kMessageFrameMs = 150;

class ZV_TEST_API CDORNotibarMgr
    : public ComObject<CDORNotibarMgr, SingleThreadCount, ITrayMgr, DispatchStub<IIMComponent>> {
 public:
  CDORNotibarMgr();
  // The core makes components as IIMObject.
  HRESULT QueryInterface(REFIID riid, void** object) override;
  void SetEnvironment(TrayMgrEnvironment environment) { m_env = std::move(environment); }

  HRESULT SetMsgOrder(int mode) override;
  HRESULT RefreshStatusIcon(DWORD, BSTR, DWORD, DWORD) override;
  HRESULT RemoveTrayIcon() override;
  HRESULT AddPendingMsg(BSTR mainType, BSTR subType, BSTR key) override;
  HRESULT RemovePendingMsg(BSTR mainType, BSTR subType, BSTR key) override;
  HRESULT OpenPendingMsg(BOOL fromClick) override;
  HRESULT RecreateTrayIcon() override;
  HRESULT ClearPendingMsgs() override;

  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  // The call-backs, through the manager's sink object.
  HRESULT OnTrayNotify(UINT iconId, UINT message);
  HRESULT OnTimer(UINT id);
  HRESULT OnContactIMStatusEvt(LONG event, DWORD uin, IBaseData* record);
  HRESULT OnMsgAdded(BSTR mainType, BSTR subType, BSTR key, DWORD number, DWORD count);
  HRESULT OnMsgRemoved(BSTR mainType, BSTR subType, BSTR key, DWORD number, DWORD count);
  HRESULT OnLoginEnd();
  HRESULT OnLoginSucc();
  HRESULT OnRouteData(LPCWSTR route, IBaseData* data, IUnknown* extra);

  UINT StatusIcon() const { return m_statusIcon; }
  UINT MenuMode() const { return m_menuMode; }
  const PendingList& Pending() const { return m_pending; }

 protected:
  ~CDORNotibarMgr() override;

 private:
  void Refresh();
  void ShowFirstOrStatus();
  bool ReconnectTipTakes(UINT message);
  void OnClickOrMenu(UINT message);

  TrayMgrEnvironment m_env = TrayMgrEnvironment::Platform();
  ComPtr<CNotibarMgrSink> m_sink;
  ComPtr<ITrayIcon> m_icon;
  PendingList m_pending;
  int m_orderMode = 0;
  // Offline until the own status is known: the launcher's refresh before sign-in shows it.
  UINT m_statusIcon = kIconOffline;
  UINT m_menuMode = kMenuBeforeLogin;
  bool m_loggedIn = false;
  bool m_doubleClick = false;
  bool m_chainSinkRegistered = false;
};

}  // namespace notibar
