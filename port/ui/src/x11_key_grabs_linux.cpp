/*
 * Grabs keys on the X11 root windows, so that presses arrive whichever window has the focus, and
 * hands them to a handler. OfDesktop borrows Qt's xcb connection; from then on a native event
 * filter passes key presses from Qt's event loop to the handler. KeyCodes and ModifierOf turn
 * keysyms into the key codes and modifier masks that Grab and Ungrab take. Ungrab merely queues
 * its requests, so Flush or Sync sends them on.
 */
#include <algorithm>
#include <cstdlib>
#include <utility>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include "port/ui/x11_key_grabs.h"

namespace port::ui {

using namespace Qt::StringLiterals;

struct X11KeyGrabs::Connection final : QAbstractNativeEventFilter {
  Connection(xcb_connection_t* connection, PressHandler onPress)
      : connection(connection), symbols(xcb_key_symbols_alloc(connection)), onPress(std::move(onPress)) {
    // A server can have several screens, each with its own root window; rem counts the screens
    // left, this one included.
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it))
      roots.push_back(it.data->root);
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~Connection() override {
    // The application may be destroyed before this object, and then there is nothing to unregister
    // from.
    if (QCoreApplication* application = QCoreApplication::instance()) application->removeNativeEventFilter(this);
    if (symbols) xcb_key_symbols_free(symbols);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client through SendEvent; it is masked off so that
    // the event type compares equal either way.
    if ((event->response_type & 0x7F) != XCB_KEY_PRESS) return false;
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    // Presses meant for the program's own windows come through here as well. True from the handler
    // ends the event here, while false lets Qt go on with it.
    return onPress && onPress(press->detail, press->state);
  }

  // Owned by Qt and never closed here.
  xcb_connection_t* connection;
  xcb_key_symbols_t* symbols;
  PressHandler onPress;
  std::vector<xcb_window_t> roots;
};

std::unique_ptr<X11KeyGrabs> X11KeyGrabs::OfDesktop(PressHandler onPress) {
  auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!application || QGuiApplication::platformName() != u"xcb"_s) return nullptr;
  auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return nullptr;
  return std::unique_ptr<X11KeyGrabs>(new X11KeyGrabs(std::make_unique<Connection>(connection, std::move(onPress))));
}

X11KeyGrabs::X11KeyGrabs(std::unique_ptr<Connection> connection) : m_connection(std::move(connection)) {}

// Defined where Connection is a complete type, which the unique_ptr needs to delete it.
X11KeyGrabs::~X11KeyGrabs() = default;

std::vector<std::uint8_t> X11KeyGrabs::KeyCodes(std::uint32_t keySym) const {
  std::vector<std::uint8_t> codes;
  if (!m_connection->symbols) return codes;
  xcb_keycode_t* found = xcb_key_symbols_get_keycode(m_connection->symbols, keySym);
  // One keysym can sit on several keys. The list ends with XCB_NO_SYMBOL and is null when no key
  // carries the keysym, which gives an empty result.
  for (const xcb_keycode_t* code = found; code && *code != XCB_NO_SYMBOL; ++code) codes.push_back(*code);
  std::free(found);
  return codes;
}

std::uint16_t X11KeyGrabs::ModifierOf(std::uint32_t keySym) const {
  const std::vector<std::uint8_t> keys = KeyCodes(keySym);
  if (keys.empty()) return 0;
  xcb_connection_t* connection = m_connection->connection;
  xcb_get_modifier_mapping_reply_t* reply =
      xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
  if (!reply) return 0;
  std::uint16_t mask = 0;
  const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
  const int perModifier = reply->keycodes_per_modifier;
  // The reply is a table of eight rows, one for each modifier bit, with perModifier key codes in a
  // row. With 4 codes to a row, a match at index 13 is in row 3 and gives the mask 1 << 3 = 8.
  // Zero means that the key is no modifier.
  for (int modifier = 0; modifier < 8 && !mask; ++modifier)
    for (int i = 0; i < perModifier; ++i)
      if (std::find(keys.begin(), keys.end(), codes[modifier * perModifier + i]) != keys.end()) {
        mask = std::uint16_t(1u << modifier);
        break;
      }
  std::free(reply);
  return mask;
}

bool X11KeyGrabs::Grab(std::span<const std::uint8_t> codes, std::span<const std::uint16_t> masks) {
  xcb_connection_t* connection = m_connection->connection;
  // The requests go out together and the answers are collected afterwards, which saves a round
  // trip for each: one root, two codes and four masks make eight requests.
  std::vector<xcb_void_cookie_t> cookies;
  for (xcb_window_t root : m_connection->roots)
    for (std::uint8_t code : codes)
      for (std::uint16_t mask : masks)
        cookies.push_back(
            xcb_grab_key_checked(connection, 1, root, mask, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
  bool granted = true;
  for (const xcb_void_cookie_t cookie : cookies)
    if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
      // The loop goes on after a refusal so that the remaining errors are collected and freed too.
      // Combinations that were granted stay grabbed although the result is false; Ungrab releases
      // them.
      granted = false;
      std::free(error);
    }
  return granted;
}

void X11KeyGrabs::Ungrab(std::span<const std::uint8_t> codes, std::span<const std::uint16_t> masks) {
  // Without an application Qt's connection can no longer be relied on, so nothing is sent.
  if (!QCoreApplication::instance()) return;
  for (xcb_window_t root : m_connection->roots)
    for (std::uint8_t code : codes)
      for (std::uint16_t mask : masks) xcb_ungrab_key(m_connection->connection, code, root, mask);
}

void X11KeyGrabs::Flush() {
  if (QCoreApplication::instance()) xcb_flush(m_connection->connection);
}

void X11KeyGrabs::Sync() {
  xcb_connection_t* connection = m_connection->connection;
  // The reply itself is of no interest: the server handles a connection's requests in order, so
  // its arrival proves that the earlier ones have been carried out.
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

}  // namespace port::ui
