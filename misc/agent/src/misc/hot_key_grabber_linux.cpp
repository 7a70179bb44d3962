// Hot keys on X11: passive key grabs on the root windows of Qt's own xcb connection, and a
// native event filter that turns a grabbed key press into WM_HOTKEY for the grabbing window.
// Each combination is grabbed with and without Caps Lock and Num Lock, so that the lock keys
// do not change what the user has to press.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include "misc/hot_key_grabber.h"
#include "misc/x11_hot_keys.h"
#include "port/messages.h"
#include "port/ui/winuser.h"

namespace sundrix {

namespace {

using namespace Qt::StringLiterals;

constexpr std::uint32_t kNumLockKeySym = 0xFF7F;

class NoHotKeyGrabber final : public HotKeyGrabber {
 public:
  bool Grab(HWND, int, UINT, UINT) override { return false; }
  void Release(HWND, int) override {}
  void ReleaseAll(HWND) override {}
};

class X11HotKeyGrabber final : public HotKeyGrabber, public QAbstractNativeEventFilter {
 public:
  explicit X11HotKeyGrabber(xcb_connection_t* connection)
      : m_connection(connection), m_symbols(xcb_key_symbols_alloc(connection)) {
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it))
      m_roots.push_back(it.data->root);
    m_numLockMask = findNumLockMask();
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  // Qt closes its connection with the application: once that is gone, the grabs went with it.
  ~X11HotKeyGrabber() override {
    if (QCoreApplication* application = QCoreApplication::instance()) {
      application->removeNativeEventFilter(this);
      while (!m_grabs.empty()) ungrab(m_grabs.size() - 1);
      xcb_flush(m_connection);
    }
    if (m_symbols) xcb_key_symbols_free(m_symbols);
  }

  bool Grab(HWND window, int id, UINT modifiers, UINT virtualKey) override {
    Release(window, id);
    const std::uint32_t keySym = x11::KeySymFromVirtualKey(virtualKey);
    const std::uint16_t mask = x11::ModifierMask(modifiers);
    if (!window || !keySym || !mask || !m_symbols) return false;
    Entry entry{window, id, modifiers, virtualKey, mask, keyCodes(keySym)};
    if (entry.codes.empty()) return false;
    std::vector<xcb_void_cookie_t> cookies;
    for (xcb_window_t root : m_roots)
      for (xcb_keycode_t code : entry.codes)
        for (std::uint16_t variant : x11::LockVariants(mask, m_numLockMask))
          cookies.push_back(
              xcb_grab_key_checked(m_connection, 1, root, variant, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool refused = false;
    for (const xcb_void_cookie_t cookie : cookies)
      if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
        refused = true;
        free(error);
      }
    m_grabs.push_back(std::move(entry));
    if (refused) {  // held by another program: give back the forms that were taken
      ungrab(m_grabs.size() - 1);
      sync();
      return false;
    }
    return true;
  }

  void Release(HWND window, int id) override {
    releaseWhere([&](const Entry& entry) { return entry.window == window && entry.id == id; });
  }
  void ReleaseAll(HWND window) override {
    releaseWhere([&](const Entry& entry) { return entry.window == window; });
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_KEY_PRESS) return false;
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    const std::uint16_t pressed = x11::PressedModifiers(press->state, m_numLockMask);
    for (const Entry& entry : m_grabs) {
      if (entry.mask != pressed ||
          std::find(entry.codes.begin(), entry.codes.end(), press->detail) == entry.codes.end())
        continue;
      (void)PostMessage(entry.window, WM_HOTKEY, WPARAM(entry.id),
                        MAKELPARAM(WORD(entry.modifiers), WORD(entry.virtualKey)));
      return true;
    }
    return false;
  }

 private:
  struct Entry {
    HWND window;
    int id;
    UINT modifiers;
    UINT virtualKey;
    std::uint16_t mask;
    std::vector<xcb_keycode_t> codes;
  };

  std::vector<xcb_keycode_t> keyCodes(std::uint32_t keySym) const {
    std::vector<xcb_keycode_t> codes;
    xcb_keycode_t* found = xcb_key_symbols_get_keycode(m_symbols, keySym);
    for (const xcb_keycode_t* code = found; code && *code != XCB_NO_SYMBOL; ++code) codes.push_back(*code);
    free(found);
    return codes;
  }

  // The modifier bit that Num Lock sets in this keyboard mapping; 0 when it has none.
  std::uint16_t findNumLockMask() const {
    if (!m_symbols) return 0;
    const std::vector<xcb_keycode_t> numLock = keyCodes(kNumLockKeySym);
    if (numLock.empty()) return 0;
    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr);
    if (!reply) return 0;
    std::uint16_t mask = 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8 && !mask; ++modifier)
      for (int i = 0; i < perModifier; ++i)
        if (std::find(numLock.begin(), numLock.end(), codes[modifier * perModifier + i]) != numLock.end()) {
          mask = std::uint16_t(1u << modifier);
          break;
        }
    free(reply);
    return mask;
  }

  template <typename Match>
  void releaseWhere(Match match) {
    bool released = false;
    for (std::size_t i = m_grabs.size(); i-- > 0;)
      if (match(m_grabs[i])) {
        ungrab(i);
        released = true;
      }
    if (released) sync();
  }

  // Waits until the server has handled every request sent so far. Requests of different
  // clients are not ordered, so without this another program could still find a released
  // key taken.
  void sync() { free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

  void ungrab(std::size_t index) {
    const Entry& entry = m_grabs[index];
    for (xcb_window_t root : m_roots)
      for (xcb_keycode_t code : entry.codes)
        for (std::uint16_t variant : x11::LockVariants(entry.mask, m_numLockMask))
          xcb_ungrab_key(m_connection, code, root, variant);
    m_grabs.erase(m_grabs.begin() + std::ptrdiff_t(index));
  }

  xcb_connection_t* m_connection;
  xcb_key_symbols_t* m_symbols;
  std::vector<xcb_window_t> m_roots;
  std::uint16_t m_numLockMask = 0;
  std::vector<Entry> m_grabs;
};

std::shared_ptr<HotKeyGrabber> makeGrabber() {
  auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (application && QGuiApplication::platformName() == u"xcb"_s)
    if (auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>())
      if (xcb_connection_t* connection = x11->connection()) return std::make_shared<X11HotKeyGrabber>(connection);
  return std::make_shared<NoHotKeyGrabber>();
}

}  // namespace

std::shared_ptr<HotKeyGrabber> DesktopHotKeyGrabber() {
  static std::weak_ptr<HotKeyGrabber> current;
  std::shared_ptr<HotKeyGrabber> grabber = current.lock();
  if (!grabber) {
    grabber = makeGrabber();
    current = grabber;
  }
  return grabber;
}

}  // namespace sundrix
