// A fake HTTP proxy for tests on 127.0.0.1 (ephemeral port). It answers CONNECT requests
// without authentication, with Basic or with NTLM (it sends the challenge itself and checks
// the NTLMv2 answer against the password it was given), and then plays the far side of the
// tunnel itself by echoing every byte.
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "port/types.h"

namespace testing_net {

class FakeHttpProxy {
 public:
  enum class Auth { None, Basic, Ntlm };

  FakeHttpProxy();
  ~FakeHttpProxy();
  FakeHttpProxy(const FakeHttpProxy&) = delete;
  FakeHttpProxy& operator=(const FakeHttpProxy&) = delete;

  [[nodiscard]] bool listen();
  WORD port() const;

  // The authentication the proxy insists on; the credentials it accepts.
  void requireAuth(Auth auth, const QString& userName = {}, const QString& password = {}, const QString& domain = {});
  // Answers every request with these bytes and closes the connection.
  void setRawReply(const QByteArray& reply);
  // Sends the 200 answer in two parts (status line, then the rest of the header) followed
  // by these first bytes of the tunnel.
  void setSplitSuccess(const QByteArray& tunnelGreeting);

  // Every request header in arrival order, with the connection it came on.
  struct Request {
    int connection = 0;
    QByteArray header;
  };
  const std::vector<Request>& requests() const;
  int connections() const;
  // Authenticate messages whose answer matched the password.
  int ntlmVerified() const;
  QByteArray tunnelled() const;

 private:
  class Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace testing_net
