// A fake public ping server for tests: a UDP socket on a loopback address that answers every
// ping (command 49) with the address and port under which it saw the sender, in the 16-byte
// reply form: 0x5A, the request's version bytes, command 49, the request's server number, two
// zero bytes, the address as stored, the port big-endian, 0x56. It can stay silent or answer
// with a damaged reply instead.
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "port/types.h"

namespace testing_net {

class FakePingServer {
 public:
  enum class Answer { kAddress, kSilence, kBadCommand, kNoEndMark, kShort };

  FakePingServer();
  ~FakePingServer();
  FakePingServer(const FakePingServer&) = delete;
  FakePingServer& operator=(const FakePingServer&) = delete;

  // Binds to `address` (a dotted loopback address) and `port` (0: any); false when it cannot.
  [[nodiscard]] bool listen(const QString& address, WORD port = 0);
  WORD port() const;

  void setAnswer(Answer answer);
  // Every datagram received, in arrival order.
  const std::vector<QByteArray>& received() const;

 private:
  class Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace testing_net
