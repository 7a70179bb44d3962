/*
 * Plays the server side of one command, kCommand, on top of the fake login service. The
 * constructor registers handle, which swaps in the session body, records the request, and picks
 * the answer set for its subcommand. A request whose answer code is zero is also pushed on to the
 * client it is addressed to. The request itself is then acknowledged, held until releaseHeld, or
 * left without a reply.
 */
#include "testing/login/fake_long_cnn_service.h"

#include "testing/login/reply_writer.h"

namespace testing_login {

FakeLongCnnService::FakeLongCnnService(FakeLoginService& login) : m_login(login) {
  m_login.setCommandHandler(kCommand, [this](const testing_net::CsRequest& request) { handle(request); });
}

// Subcommand 12 maps to 0xff22, while one outside the table, such as 4, yields nullopt and is
// therefore never pushed.
std::optional<WORD> FakeLongCnnService::PushOf(WORD subCommand) {
  static const std::map<WORD, WORD> pushes = {
      {1, 0xff11}, {2, 0xff12}, {3, 0xff13}, {10, 0xff14}, {12, 0xff22},
  };
  const auto it = pushes.find(subCommand);
  if (it == pushes.end()) return std::nullopt;
  return it->second;
}

QByteArray FakeLongCnnService::AcknowledgementBody(DWORD code, const QString& message) {
  QByteArray body;
  PutDword(body, code);
  PutText(body, message);
  return body;
}

// seq is left unset here, since it comes from the counter that pushOn advances.
std::optional<CsPacket::Header> FakeLongCnnService::PushHeaderOf(const CsPacket::Header& request) {
  const std::optional<WORD> push = PushOf(request.subCmd);
  if (!push) return std::nullopt;
  CsPacket::Header header;
  header.mainVer = request.mainVer;
  header.subVer = request.subVer;
  header.cmd = testing_net::FakeCsServer::kPushCommand;
  header.subCmd = *push;
  header.fromUin = request.fromUin;
  header.toUin = request.toUin;  // the request's "dwToUin"
  return header;
}

void FakeLongCnnService::handle(const testing_net::CsRequest& arrived) {
  testing_net::CsRequest request = arrived;
  request.body = m_login.sessionBody(arrived);
  m_requests.push_back(request);
  // The answer is copied, so a held request keeps the code and message that applied when it
  // arrived.
  const Answer answer = m_answers[request.header.subCmd];
  // The push does not depend on the mode: the recipient gets it even when the sender's
  // acknowledgement is held or silent. A nonzero code suppresses it.
  if (answer.code == 0) pushOn(request);
  switch (answer.mode) {
    case Mode::Acknowledge:
      acknowledge(request, answer);
      return;
    case Mode::Hold:
      m_held.emplace_back(request, answer);
      return;
    case Mode::Silent:
      return;
  }
}

void FakeLongCnnService::releaseHeld() {
  // Moving the list out first lets requests held during the replies collect in m_held without
  // disturbing this loop.
  auto held = std::move(m_held);
  m_held.clear();
  for (const auto& [request, answer] : held) acknowledge(request, answer);
}

void FakeLongCnnService::acknowledge(const testing_net::CsRequest& request, const Answer& answer) {
  m_login.server().setKey(m_login.sessionKey());
  m_login.server().reply(request, AcknowledgementBody(answer.code, answer.message), true);
}

void FakeLongCnnService::pushOn(const testing_net::CsRequest& request) {
  std::optional<CsPacket::Header> header = PushHeaderOf(request.header);
  if (!header) return;
  const std::optional<int> client = m_login.clientOf(header->toUin);
  // An unreachable recipient is only counted, and it uses up no push sequence number.
  if (!client) {
    ++m_undelivered;
    return;
  }
  header->seq = ++m_pushSeq;
  m_login.server().setKey(m_login.sessionKey());
  m_login.server().sendPacket(*client, *header, request.body, true);
  ++m_pushed;
}

}  // namespace testing_login
