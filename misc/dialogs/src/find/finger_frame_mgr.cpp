#include "find/finger_frame_mgr.h"

#include "addbuddy/add_buddy_env.h"
#include "port/ui/window_front.h"

namespace sundrix::dialogs {

CContactFingerFrameMgr::CContactFingerFrameMgr() : m_env(FindEnvironment::Platform()) {}

CContactFingerFrameMgr::~CContactFingerFrameMgr() = default;

HRESULT CContactFingerFrameMgr::ShowFindDlg(LONG page) {
  if (m_window && m_window->GetSafeHwnd()) {
    (void)m_window->ShowWindow(SW_RESTORE);
    port::ui::BringToFront(*m_window);
    return S_OK;
  }
  m_closedWindow.reset();
  m_window = std::make_unique<CFindDlg>(m_env, page, [this] { (void)OnFindDlgClosed(); });
  if (!m_window->Create(kFindTemplate, nullptr)) {
    m_window.reset();
    return S_OK;
  }
  (void)m_window->ShowWindow(SW_SHOW);
  port::ui::BringToFront(*m_window);
  return S_OK;
}

HRESULT CContactFingerFrameMgr::OnFindDlgClosed() {
  // The window calls this from inside its own handler, so its object is kept until the next
  // opening or the service's end.
  if (m_window) m_closedWindow = std::move(m_window);
  return S_OK;
}

}  // namespace sundrix::dialogs
