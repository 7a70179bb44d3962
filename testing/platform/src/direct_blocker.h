// A firewall between the signed-in clients, for trying the relay servers: while it is on, the
// listen addresses that the peer connection set-up (command 22) carries from one client to the
// other keep their host but get the port of a socket pair that takes nothing: a TCP connect
// there is refused and UDP datagrams are dropped. The clients' direct connectors then fail and
// their connections go through the relay rooms, as between two hosts behind firewalls.
#pragma once

#include <QByteArray>

#include "port/types.h"

namespace platform_service {

class DirectBlocker {
 public:
  DirectBlocker() = default;
  ~DirectBlocker();
  DirectBlocker(const DirectBlocker&) = delete;
  DirectBlocker& operator=(const DirectBlocker&) = delete;

  // Binds the closed ports on 127.0.0.1; false when it cannot.
  [[nodiscard]] bool open();
  WORD closedPort() const { return m_port; }

  void setBlocking(bool on) { m_blocking = on; }
  bool blocking() const { return m_blocking; }

  // The body of set-up step `subCommand` as the addressee gets it: with every listen address
  // turned to the closed port while blocking, else unchanged. A body that does not read as that
  // step passes unchanged.
  QByteArray passOn(WORD subCommand, const QByteArray& body) const;

 private:
  void closeSockets();

  int m_tcp = -1;
  int m_udp = -1;
  WORD m_port = 0;
  bool m_blocking = false;
};

// The rewrite itself: the listen addresses of a handshake request (1) or reply (2), whose
// protocol extension lists one connector context per connector kind, or of a connector notice
// (10), which carries one, get `port`. Other steps and bodies that do not read pass unchanged.
QByteArray WithListenPort(WORD subCommand, const QByteArray& body, WORD port);

}  // namespace platform_service
