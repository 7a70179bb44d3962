// A fake service for the tests that talk to the server without signing in: answers every
// request of (command, sub-command) with the bodies queued for it (the last one repeats; a
// plain success result when none is queued) or not at all, and records the requests. Takes
// over the request handler of the FakeCsServer it is given and answers under its key.
#pragma once

#include <deque>
#include <map>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "testing/net/fake_cs_server.h"

namespace testing_login {

class FakeScriptedService {
 public:
  explicit FakeScriptedService(testing_net::FakeCsServer& server);

  void queue(WORD command, WORD subCommand, QByteArray body) {
    m_answers[{command, subCommand}].push_back(std::move(body));
  }
  void setSilent(WORD command, WORD subCommand, bool silent) { m_silent[{command, subCommand}] = silent; }
  // Answers, with `body`, every request of (command, sub-command) left unanswered so far.
  void answerHeld(WORD command, WORD subCommand, const QByteArray& body);
  // The requests of (command, sub-command) seen so far, bodies deciphered.
  std::vector<testing_net::CsRequest> requests(WORD command, WORD subCommand) const;
  int count(WORD command, WORD subCommand) const { return int(requests(command, subCommand).size()); }

  // Body builders: big-endian integers, UTF-8 texts ending in 0.
  static void PutByte(QByteArray& out, BYTE value) { out.append(char(value)); }
  static void PutWord(QByteArray& out, WORD value);
  static void PutDword(QByteArray& out, DWORD value);
  static void PutText(QByteArray& out, const QString& text);
  // A return code and message.
  static QByteArray Result(DWORD code, const QString& message = {});

 private:
  using Key = std::pair<WORD, WORD>;
  testing_net::FakeCsServer& m_server;
  std::map<Key, std::deque<QByteArray>> m_answers;
  std::map<Key, bool> m_silent;
  std::vector<testing_net::CsRequest> m_seen;
  std::vector<testing_net::CsRequest> m_held;  // silenced requests not answered yet
};

}  // namespace testing_login
