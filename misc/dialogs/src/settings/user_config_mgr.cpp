/*
 * Keeps at most one open settings window: ShowConfigDlg raises the existing one or creates,
 * centres and fills a new one, and closing moves it to m_closedWindow.
 */
#include "settings/user_config_mgr.h"

#include <QGuiApplication>
#include <QScreen>

#include "port/ui/window_front.h"
#include "settings/config_dlg.h"

namespace sundrix::dialogs {

CUserConfigMgr::CUserConfigMgr() : m_env(SettingsEnvironment::Platform()) {}

CUserConfigMgr::~CUserConfigMgr() = default;

HRESULT CUserConfigMgr::ShowConfigDlg(LONG page) {
  if (m_window && m_window->GetSafeHwnd()) {
    (void)m_window->ShowWindow(SW_RESTORE);
    port::ui::BringToFront(*m_window);
    return S_OK;
  }
  // The previously closed window is freed here, not in the close call-back that came from its own
  // code.
  m_closedWindow.reset();
  m_window = std::make_unique<CConfigDlg>(m_env, [this] { (void)OnConfigDlgClosed(); });
  if (!m_window->Create(kConfigTemplate, nullptr)) {
    m_window.reset();
    return S_OK;
  }
  (void)m_window->ShowWindow(SW_SHOW);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    CRect frame;
    m_window->GetWindowRect(&frame);
    const QRect area = screen->geometry();
    // Centres the frame: 600 by 500 on a 1920 by 1080 screen lands at (660, 290).
    m_window->MoveWindow((area.width() - frame.Width()) / 2, (area.height() - frame.Height()) / 2, frame.Width(),
                         frame.Height());
  }
  port::ui::BringToFront(*m_window);
  m_window->SelectPage(int(page));
  return S_OK;
}

HRESULT CUserConfigMgr::OnConfigDlgClosed() {
  // The window calls this from inside its own handler, so its object is kept until the next
  // opening or the service's end.
  if (m_window) {
    (void)m_window->DestroyWindow();
    // Emptying m_window makes the next ShowConfigDlg build a new window.
    m_closedWindow = std::move(m_window);
  }
  return S_OK;
}

}  // namespace sundrix::dialogs
