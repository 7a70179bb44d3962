/*
 * Maps each key name to an atom and back: IdOf gives out the atom for the grab, and OnHotKey
 * recognises it when WM_HOTKEY arrives. The static window procedure gets to its object through the
 * window's user data.
 */
#include "misc/hot_key_wnd.h"

#include "misc/hot_key_grabber.h"
#include "port/messages.h"

namespace sundrix {

namespace {

using namespace Qt::StringLiterals;

constexpr char16_t kWindowClass[] = u"ZvHotKeyWnd";

}  // namespace

CHotKeyWnd::CHotKeyWnd()
    : m_pickUpMsg(GlobalAddAtom(u"hk_dor_popupmsg"_s)), m_camera(GlobalAddAtom(u"hk_dor_screem"_s)) {}

CHotKeyWnd::~CHotKeyWnd() {
  Destroy();
  // Atoms are counted, so this gives back one use of each name; another holder keeps the
  // identifier alive.
  GlobalDeleteAtom(m_pickUpMsg);
  GlobalDeleteAtom(m_camera);
}

bool CHotKeyWnd::Create() {
  if (IsWindow()) return true;
  m_window = CreateMessageWindow(kWindowClass, &CHotKeyWnd::Procedure, this);
  return m_window != nullptr;
}

void CHotKeyWnd::Destroy() {
  if (IsWindow()) (void)DestroyWindow(m_window);
  m_window = nullptr;
}

bool CHotKeyWnd::IsWindow() const { return m_window && ::IsWindow(m_window); }

ATOM CHotKeyWnd::IdOf(const QString& name) const {
  if (name == QStringView(kPickUpMsgKey)) return m_pickUpMsg;
  if (name == QStringView(kCameraKey)) return m_camera;
  return 0;
}

LRESULT CHotKeyWnd::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM) {
  auto* self = reinterpret_cast<CHotKeyWnd*>(GetWindowLongPtr(window, GWLP_USERDATA));
  if (message == WM_HOTKEY && self) self->OnHotKey(wParam);
  return 0;
}

void CHotKeyWnd::OnHotKey(WPARAM id) {
  // An atom that could not be added is 0, so an id of 0 must not be compared with it.
  if (!m_handler || id == 0) return;
  if (id == m_pickUpMsg)
    m_handler->OnHotKey(QString::fromUtf16(kPickUpMsgKey));
  else if (id == m_camera)
    m_handler->OnHotKey(QString::fromUtf16(kCameraKey));
}

}  // namespace sundrix
