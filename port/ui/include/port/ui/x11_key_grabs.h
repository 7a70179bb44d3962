// Passive key grabs on the root windows of the X server the application runs on (through Qt's
// own xcb connection), the keyboard mapping they are made in, and the key presses they catch.
// Off X11 there is nothing to grab. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "port/visibility.h"

namespace port::ui {

class X11KeyGrabs {
 public:
  // Called with the key code and the modifier state of each key press the server reports;
  // true when it was handled, so that nothing else sees it.
  using PressHandler = std::function<bool(std::uint8_t keyCode, std::uint16_t state)>;

  // The grabs of the X server this application runs on; null when it does not run on xcb.
  ZV_API static std::unique_ptr<X11KeyGrabs> OfDesktop(PressHandler onPress);
  ZV_API ~X11KeyGrabs();
  X11KeyGrabs(const X11KeyGrabs&) = delete;
  X11KeyGrabs& operator=(const X11KeyGrabs&) = delete;

  // The key codes of a key symbol in the current keyboard mapping; none when it has no key.
  ZV_API std::vector<std::uint8_t> KeyCodes(std::uint32_t keySym) const;
  // The modifier bit the keys of a key symbol set (Num Lock's, say); 0 when they set none.
  ZV_API std::uint16_t ModifierOf(std::uint32_t keySym) const;
  // Grabs every code with every modifier mask on every root window; false when the server
  // refused any of them (another client holds it). What was granted stays grabbed.
  ZV_API bool Grab(std::span<const std::uint8_t> codes, std::span<const std::uint16_t> masks);
  // Gives back every code with every mask; nothing once the application (and with it the
  // connection) has gone.
  ZV_API void Ungrab(std::span<const std::uint8_t> codes, std::span<const std::uint16_t> masks);
  // Sends what is queued, without waiting.
  ZV_API void Flush();
  // Waits until the server has handled every request sent so far. Requests of different
  // clients are not ordered, so without this another program could still find a released
  // key taken.
  ZV_API void Sync();

 private:
  struct Connection;
  explicit X11KeyGrabs(std::unique_ptr<Connection> connection);

  std::unique_ptr<Connection> m_connection;
};

}  // namespace port::ui
