#include "testing/login/fake_scripted_service.h"

namespace testing_login {

FakeScriptedService::FakeScriptedService(testing_net::FakeCsServer& server) : m_server(server) {
  m_server.setHandler([this](const testing_net::CsRequest& request) {
    m_seen.push_back(request);
    const Key key{request.header.cmd, request.header.subCmd};
    if (m_silent[key]) {
      m_held.push_back(request);
      return;
    }
    std::deque<QByteArray>& answers = m_answers[key];
    const QByteArray body = answers.empty() ? Result(0) : answers.front();
    if (answers.size() > 1) answers.pop_front();
    m_server.reply(request, body, true);
  });
}

void FakeScriptedService::answerHeld(WORD command, WORD subCommand, const QByteArray& body) {
  std::vector<testing_net::CsRequest> held;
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

void FakeScriptedService::PutWord(QByteArray& out, WORD value) {
  const char bytes[2] = {char(value >> 8), char(value)};
  out.append(bytes, 2);
}

void FakeScriptedService::PutDword(QByteArray& out, DWORD value) {
  const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
  out.append(bytes, 4);
}

void FakeScriptedService::PutText(QByteArray& out, const QString& text) {
  out.append(text.toUtf8());
  out.append('\0');
}

QByteArray FakeScriptedService::Result(DWORD code, const QString& message) {
  QByteArray out;
  PutDword(out, code);
  PutText(out, message);
  return out;
}

}  // namespace testing_login
