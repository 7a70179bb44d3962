// A fake SOCKS5 proxy for tests on 127.0.0.1 (ephemeral port). It negotiates as RFC 1928
// and RFC 1929 describe, records what the client asked for, and then plays the far side
// itself: a CONNECT tunnel echoes every byte, and a UDP association answers every relayed
// datagram with the same payload, as if the destination had sent it back.
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "port/types.h"

namespace testing_net {

class FakeSocks5Proxy {
 public:
  struct Request {
    BYTE command = 0;
    BYTE addressType = 0;
    QByteArray host;  // dotted text or the domain name
    WORD port = 0;
  };
  struct RelayedDatagram {
    QString host;  // the destination the client named
    WORD port = 0;
    QByteArray payload;
  };

  FakeSocks5Proxy();
  ~FakeSocks5Proxy();
  FakeSocks5Proxy(const FakeSocks5Proxy&) = delete;
  FakeSocks5Proxy& operator=(const FakeSocks5Proxy&) = delete;

  [[nodiscard]] bool listen();
  WORD port() const;

  // Non-empty: the proxy takes only user name and password (method 2) and checks them.
  void requireCredentials(const QByteArray& userName, const QByteArray& password);
  // Answers every request with these bytes instead of a proper reply.
  void setRawReply(const QByteArray& reply);

  // Every greeting, authentication and request in arrival order.
  const std::vector<QByteArray>& greetings() const;
  const std::vector<QByteArray>& authentications() const;
  const std::vector<Request>& requests() const;
  const std::vector<RelayedDatagram>& datagrams() const;
  // Bytes that came through CONNECT tunnels.
  QByteArray tunnelled() const;
  // The UDP relay's port (0 before an association).
  WORD relayPort() const;
  // Sends a datagram to the associated client from the relay with the given bytes, header
  // included.
  void sendRawFromRelay(const QByteArray& datagram);

 private:
  class Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace testing_net
