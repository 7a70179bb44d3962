/*
 * Shows a system notice in a CPopUpWnd and owns that window. Show copies the notice's texts,
 * creates or refills the window, lets the virtual PlaceWindow position it and only then makes it
 * visible. Close drops the window through WindowDisposer, which also handles a window that is
 * closed from inside its own message handling.
 */
#include "notices/sys_msg_tips.h"

#include <QCoreApplication>
#include <QWidget>

#include "notices/pop_up_wnd.h"
#include "port/messages.h"
#include "port/post_to_main.h"
#include "shared/base_data.h"

namespace sundrix::notices {

void CSysMsgTip::WindowDisposer::operator()(CPopUpWnd* window) const {
  if (!window) return;
  if (!window->IsDispatching()) {
    delete window;
    return;
  }
  // The handler still running uses the object, so only the window is destroyed now; the posted
  // call owns the pointer and deletes it later.
  window->DestroyWindow();
  port::PostToMain(QCoreApplication::instance(), [window](QCoreApplication&) { delete window; });
}

CSysMsgTip::CSysMsgTip() = default;

CSysMsgTip::~CSysMsgTip() = default;

HRESULT CSysMsgTip::Show(DWORD msgId, BYTE showType, IBaseData* notice) {
  if (!notice) return E_FAIL;
  m_msgId = msgId;
  m_showType = showType;
  m_msgKind = 0;
  (void)notice->GetByte(u"cMsgType", &m_msgKind);
  m_title.clear();
  m_text.clear();
  m_link.clear();
  (void)BaseData::GetStr(notice, u"strTitle", m_title);
  (void)BaseData::GetStr(notice, u"strMsg", m_text);
  (void)BaseData::GetStr(notice, u"strUrl", m_link);
  CreateAndFill();
  if (!m_window || !m_window->m_hWnd) return E_FAIL;
  PlaceWindow(*m_window);
  m_window->ShowWindow(SW_SHOW);
  return S_OK;
}

void CSysMsgTip::CreateAndFill() {
  // A living window is refilled for a second Show; one whose handle has gone is replaced.
  if (!m_window || !IsWindow(m_window->m_hWnd)) {
    m_window.reset(new CPopUpWnd(m_services));
    if (!m_window->Create(kPopUpTemplate, nullptr)) {
      m_window.reset();
      return;
    }
  }
  m_window->Fill(m_msgId, m_showType, m_title, m_text, m_link);
}

void CSysMsgTip::PlaceWindow(CPopUpWnd& window) {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  // On a 1920 × 1080 screen this gives left 779 and top 447.
  window.MoveWindow((width - 362) / 2, (height - 186) / 2, 362, 186);
  window.LayoutControls();
}

void CSysMsgPrompt::PlaceWindow(CPopUpWnd& window) {
  window.ModifyStyleEx(0, WS_EX_TOOLWINDOW);
  if (QWidget* widget = window.Widget()) {
    widget->setWindowFlag(Qt::Tool, true);
    widget->raise();
    widget->activateWindow();
  }
  window.SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // Just below the visible screen; the slide brings it up.
  window.MoveWindow(GetSystemMetrics(SM_CXSCREEN) - 242, GetSystemMetrics(SM_CYSCREEN), 237, 157);
  window.LayoutControls();
  // The slide begins at the current place, so the move must come first. On a 1920 × 1080 screen
  // the window starts at left 1678, top 1080, with its right edge 5 pixels from the screen's.
  window.StartSlide();
}

HRESULT CSysMsgTip::Close() {
  m_window.reset();
  return S_OK;
}

HRESULT CSysMsgTip::GetTipWnd(HWND* window) {
  if (!window) return E_POINTER;
  *window = m_window && IsWindow(m_window->m_hWnd) ? m_window->m_hWnd : nullptr;
  return S_OK;
}

}  // namespace sundrix::notices
