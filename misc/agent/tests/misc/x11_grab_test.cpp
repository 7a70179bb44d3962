// Grabbing on a real X server (run under Xvfb with QT_QPA_PLATFORM=xcb; skipped elsewhere):
// a grabbed combination is taken from other clients with and without the lock keys, a press
// of it reaches the grabbing window as WM_HOTKEY, and a released one is free again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include "misc/hot_key_grabber.h"
#include "misc/x11_hot_keys.h"
#include "port/messages.h"
#include "port/ui/winuser.h"
#include "testing/event_loop.h"

namespace misc_test {
namespace {

using namespace Qt::StringLiterals;
using namespace sundrix::x11;

constexpr int kId = 0xC321;
constexpr std::uint8_t kBadAccess = 10;

std::vector<std::pair<WPARAM, LPARAM>>& heard() {
  static std::vector<std::pair<WPARAM, LPARAM>> messages;
  return messages;
}

LRESULT recordHotKeys(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == sundrix::WM_HOTKEY) heard().emplace_back(wParam, lParam);
  return 0;
}

// Another client of the same server, trying the combinations the grabber holds.
class OtherClient {
 public:
  OtherClient() : m_connection(xcb_connect(nullptr, nullptr)) {
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 'z');
    if (codes) m_code = codes[0];
    free(codes);
    xcb_key_symbols_free(symbols);
  }
  ~OtherClient() { xcb_disconnect(m_connection); }
  xcb_keycode_t code() const { return m_code; }
  xcb_window_t root() const { return m_root; }

  // The error code of grabbing (0: granted, and given back at once).
  std::uint8_t tryGrab(std::uint16_t mask) {
    xcb_generic_error_t* error = xcb_request_check(
        m_connection,
        xcb_grab_key_checked(m_connection, 1, m_root, mask, m_code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    if (!error) {
      xcb_ungrab_key(m_connection, m_code, m_root, mask);
      xcb_flush(m_connection);
      return 0;
    }
    const std::uint8_t code = error->error_code;
    free(error);
    return code;
  }

 private:
  xcb_connection_t* m_connection;
  xcb_window_t m_root = 0;
  xcb_keycode_t m_code = 0;
};

TEST(X11Grab, AGrabbedCombinationIsOursWithLocksUntilReleased) {
  if (QGuiApplication::platformName() != u"xcb"_s) GTEST_SKIP() << "needs an X11 display";
  const auto grabber = sundrix::DesktopHotKeyGrabber();
  const HWND window = CreateMessageWindow(u"X11GrabTestWnd", &recordHotKeys);
  ASSERT_TRUE(window);
  OtherClient other;
  ASSERT_NE(other.code(), 0);
  const std::uint16_t controlShift = kControlMask | kShiftMask;

  ASSERT_TRUE(grabber->Grab(window, kId, sundrix::MOD_CONTROL | sundrix::MOD_SHIFT, 'Z'));
  EXPECT_EQ(other.tryGrab(controlShift), kBadAccess);
  EXPECT_EQ(other.tryGrab(controlShift | kLockMask), kBadAccess) << "Caps Lock on";
  EXPECT_EQ(other.tryGrab(kControlMask), 0) << "another combination stays free";

  // The press as the server reports it, Caps Lock on.
  xcb_key_press_event_t press{};
  press.response_type = XCB_KEY_PRESS;
  press.detail = other.code();
  press.root = press.event = other.root();
  press.state = controlShift | kLockMask;
  qintptr result = 0;
  EXPECT_TRUE(QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &press, &result));
  ASSERT_TRUE(testing_support::runUntil([] { return !heard().empty(); }));
  EXPECT_EQ(heard()[0].first, WPARAM(kId));
  EXPECT_EQ(heard()[0].second, MAKELPARAM(sundrix::MOD_CONTROL | sundrix::MOD_SHIFT, 'Z'));

  press.state = kControlMask;  // not the grabbed combination
  EXPECT_FALSE(QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &press, &result));

  grabber->Release(window, kId);
  EXPECT_EQ(other.tryGrab(controlShift), 0);
  EXPECT_EQ(other.tryGrab(controlShift | kLockMask), 0);
  press.state = controlShift;
  EXPECT_FALSE(QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &press, &result));
  (void)DestroyWindow(window);
}

TEST(X11Grab, CombinationsWithoutKeyOrModifiersAreNotGrabbed) {
  if (QGuiApplication::platformName() != u"xcb"_s) GTEST_SKIP() << "needs an X11 display";
  const auto grabber = sundrix::DesktopHotKeyGrabber();
  const HWND window = CreateMessageWindow(u"X11GrabTestWnd", &recordHotKeys);
  EXPECT_FALSE(grabber->Grab(window, kId, 0, 'Z'));
  EXPECT_FALSE(grabber->Grab(window, kId, sundrix::MOD_CONTROL, 0xBA)) << "a key without symbol";
  EXPECT_FALSE(grabber->Grab(nullptr, kId, sundrix::MOD_CONTROL, 'Z')) << "no window to tell";
  (void)DestroyWindow(window);
}

}  // namespace
}  // namespace misc_test
