/*
 * Answers a client's ping in one of three ways: not at all, with a refusal code, or with the
 * client's address as the server sees it. The handler looks up the chosen answer at each request,
 * so setAnswer applies from the next ping on.
 */
#include "testing/net/fake_sync_server.h"

namespace testing_net {
namespace {

constexpr WORD kPingCommand = 23;
constexpr WORD kPingSubCommand = 1;

void AppendDword(QByteArray& body, DWORD value) {
  // High byte first: 0x01020304 is appended as 01 02 03 04.
  for (int i = 3; i >= 0; --i) body.append(char(value >> (8 * i)));
}

// The acknowledgement: "dwRetCode" big-endian, "strRetMsg" ending in NUL.
QByteArray Acknowledgement(DWORD code, const char* message) {
  QByteArray body;
  AppendDword(body, code);
  return body.append(message).append('\0');
}

}  // namespace

FakeSyncServer::FakeSyncServer() {
  m_server.setHandler([this](const CsRequest& request) {
    if (request.header.cmd != kPingCommand || request.header.subCmd != kPingSubCommand) return;
    // Counted before the answer is chosen, so pings left in silence count too.
    ++m_pings;
    DWORD ip = 0;
    WORD port = 0;
    switch (m_answer) {
      case Answer::kSilence:
        return;
      case Answer::kRefusal:
        m_server.reply(request, Acknowledgement(m_code, "refused"), false);
        return;
      case Answer::kObservedAddress:
        if (!m_server.clientAddress(request.client, ip, port)) return;
        QByteArray body = Acknowledgement(0, "");
        body.append(reinterpret_cast<const char*>(&ip), sizeof ip);  // as stored
        body.append(char(port >> 8)).append(char(port));
        m_server.reply(request, body, false);
        return;
    }
  });
}

void FakeSyncServer::setAnswer(Answer answer, DWORD code) {
  m_answer = answer;
  m_code = code;
}

}  // namespace testing_net
