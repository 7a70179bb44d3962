// A fake sync server for tests, over UDP on 127.0.0.1: answers the ping (command 23,
// sub-command 1, in clear) with the address and port under which it saw the sender, with a
// refusal, or not at all.
#pragma once

#include "testing/net/fake_cs_server.h"

namespace testing_net {

class FakeSyncServer {
 public:
  enum class Answer { kObservedAddress, kRefusal, kSilence };

  FakeSyncServer();

  [[nodiscard]] bool listen() { return m_server.listen(); }
  WORD port() const { return m_server.port(); }
  // How the next pings are answered; a refusal carries `code` (non-zero).
  void setAnswer(Answer answer, DWORD code = 1);
  // Pings received so far.
  int pings() const { return m_pings; }

 private:
  FakeCsServer m_server{FakeCsServer::Transport::Udp};
  Answer m_answer = Answer::kObservedAddress;
  DWORD m_code = 1;
  int m_pings = 0;
};

}  // namespace testing_net
