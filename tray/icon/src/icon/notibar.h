// The client's one tray icon: a default icon, numbered icon sets that blink, a tooltip, and a
// refresh every two seconds that re-adds an icon the desktop lost or never took.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QIcon>
#include <QString>

#include "interfaces/tray.h"
#include "locator/tray_icon_locator.h"
#include "port/com.h"
#include "port/visibility.h"
#include "recver/tray_recver_wnd.h"

namespace notibar {

class TimerForwarder;
class TrayShell;

// Timers of the core's timer service.
inline constexpr UINT kFrameTimer = 105;
inline constexpr UINT kRefreshTimer = 106;
inline constexpr UINT kRefreshMs = 2000;
// The desktop shows at most this many characters of a tooltip.
inline constexpr int kTooltipLength = 127;

class ZV_TEST_API CNotibar : public ComObject<CNotibar, SingleThreadCount, DispatchStub<ITrayIcon>> {
 public:
  CNotibar();

  HRESULT Create(ITrayIconSink* sink) override;
  HRESULT SetDefaultIcon(const QIcon& icon) override;
  HRESULT SetTooltip(BSTR text) override;
  HRESULT ShowTooltip(BOOL show) override;
  HRESULT AddIconSet(const QIcon* icons, WORD count, DWORD interval, DWORD* id) override;
  HRESULT ShowIconSet(DWORD id) override;
  HRESULT ShowIconSetStill(DWORD id) override;
  HRESULT RemoveIconSet(DWORD id) override;
  HRESULT GetIconPos(POINT* point) override;
  HRESULT RemoveIcon() override;
  HRESULT GetRecverWnd(HWND* window) override;
  HRESULT GetPopupDirection(int cx, int cy, int* direction) override;
  HRESULT RecreateIcon() override;
  HRESULT SuspendMsgBox(BOOL suspend) override;
  HRESULT UpdateMsgItem(BSTR mainType, BSTR subType, BSTR key, DWORD msgId, DWORD count, BOOL add) override;
  HRESULT HideTooltip(BOOL hide) override;

 protected:
  ~CNotibar() override;

 private:
  struct IconSet {
    std::vector<QIcon> frames;
    DWORD interval = 0;
  };

  HRESULT Show(DWORD id, bool still);
  void StopBlinking();
  // Adds the shell icon, or changes its frame when it is there; false when the add failed.
  bool AddIconDirect(const QIcon& frame);
  void DeleteIcon();
  void WriteTooltip(bool visible);
  void OnTimer(UINT id);

  std::unique_ptr<TrayShell> m_shell;
  ComPtr<TimerForwarder> m_timerSink;
  CTrayRecverWnd m_recver;
  TrayIconLocator m_locator;
  bool m_removed = false;
  bool m_shown = false;
  bool m_recorded = false;  // the shell icon was added and not deleted since
  // A failed add was logged: further failures stay out of the log until an add succeeds (with
  // no notification area every refresh and blink frame fails again).
  bool m_addFailureLogged = false;
  bool m_blinking = false;
  std::map<DWORD, IconSet> m_sets;
  DWORD m_lastId = 0;
  DWORD m_currentId = 0;
  QString m_tooltip;
  QIcon m_defaultIcon;
  bool m_hasDefault = false;
  bool m_tooltipShown = true;
  WORD m_frameIndex = 0;
};

}  // namespace notibar
