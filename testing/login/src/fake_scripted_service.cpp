/*
 * Answers the server's requests from a queue of bodies kept per command and subcommand, and
 * records them all. Requests under a silent key are held until answerHeld replies to them. The
 * handler captures this object, which therefore has to live as long as the server may call it.
 */
#include "testing/login/fake_scripted_service.h"

#include "testing/login/reply_writer.h"

namespace testing_login {

FakeScriptedService::FakeScriptedService(testing_net::FakeCsServer& server) : m_server(server) {
  m_server.setHandler([this](const testing_net::CsRequest& request) {
    m_seen.push_back(request);
    const Key key{request.header.cmd, request.header.subCmd};
    // A held request takes nothing from the answer queue.
    if (m_silent[key]) {
      m_held.push_back(request);
      return;
    }
    std::deque<QByteArray>& answers = m_answers[key];
    const QByteArray body = answers.empty() ? Result(0) : answers.front();
    // The last body stays in the queue and repeats: with A and B queued, the replies are A, B, B
    // and so on. An empty queue gives a plain success result.
    if (answers.size() > 1) answers.pop_front();
    m_server.reply(request, body, true);
  });
}

void FakeScriptedService::answerHeld(WORD command, WORD subCommand, const QByteArray& body) {
  std::vector<testing_net::CsRequest> held;
  // m_held is emptied before the loop, so a request that gets held while replies go out is not
  // lost. Those that do not match are put back afterwards, in their old order.
  for (testing_net::CsRequest& request : std::exchange(m_held, {})) {
    if (request.header.cmd == command && request.header.subCmd == subCommand)
      m_server.reply(request, body, true);
    else
      held.push_back(std::move(request));
  }
  m_held.insert(m_held.end(), held.begin(), held.end());
}

std::vector<testing_net::CsRequest> FakeScriptedService::requests(WORD command, WORD subCommand) const {
  std::vector<testing_net::CsRequest> found;
  for (const testing_net::CsRequest& request : m_seen)
    if (request.header.cmd == command && request.header.subCmd == subCommand) found.push_back(request);
  return found;
}

void FakeScriptedService::PutWord(QByteArray& out, WORD value) { testing_login::PutWord(out, value); }

void FakeScriptedService::PutDword(QByteArray& out, DWORD value) { testing_login::PutDword(out, value); }

void FakeScriptedService::PutText(QByteArray& out, const QString& text) { testing_login::PutText(out, text); }

QByteArray FakeScriptedService::Result(DWORD code, const QString& message) { return ReplyResult(code, message); }

}  // namespace testing_login
