/*
 * Takes over the server's requests once attach is called and sorts them by command. A registered
 * replier comes first, commands 9 and 10 get their scripted answers, and the rest goes back to the
 * login service. It also builds message bodies and pushes them to the client remembered in
 * m_client, which attach or a handled request sets, so one of these has to happen before a push.
 */
#include "testing/login/fake_message_service.h"

namespace testing_login {

namespace {

// Writes the most significant byte first: 0x01020304 becomes the bytes 01 02 03 04.
void dword(QByteArray& out, DWORD v) {
  const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  out.append(bytes, 4);
}
void word(QByteArray& out, WORD v) {
  const char bytes[2] = {char(v >> 8), char(v)};
  out.append(bytes, 2);
}
// Yields 0 when fewer than two bytes remain at the offset. The BYTE casts keep bytes of 0x80 and
// above from being sign-extended into the result.
WORD readWord(const QByteArray& bytes, qsizetype at) {
  return at + 2 <= bytes.size() ? WORD(BYTE(bytes[at]) << 8 | BYTE(bytes[at + 1])) : 0;
}

}  // namespace

FakeMessageService::FakeMessageService(FakeLoginService& login) : m_login(login) {}

void FakeMessageService::attach() {
  // The client of the latest request is taken, so a push can go out before any request has come
  // through this handler.
  if (!m_login.server().requests().empty()) m_client = m_login.server().requests().back().client;
  m_login.server().setKey(m_login.sessionKey());
  m_login.server().setHandler([this](const testing_net::CsRequest& request) { handle(request); });
}

void FakeMessageService::handle(const testing_net::CsRequest& request) {
  const WORD command = request.header.cmd;
  // Repliers are looked up first, so one set for command 9 or 10 overrides the scripted answer.
  if (const auto replier = m_repliers.find(command); replier != m_repliers.end()) {
    m_requests.push_back(request);
    m_client = request.client;
    const std::optional<QByteArray> body = replier->second(request);
    // An empty optional leaves the client without a reply, though the request is already recorded.
    if (!body) return;
    m_login.server().setKey(m_login.sessionKey());
    m_login.server().reply(request, *body, true);
    return;
  }
  // Forwarded requests are neither recorded in m_requests nor allowed to change m_client.
  if (command != 9 && command != 10) {
    m_login.handle(request);
    return;
  }
  m_requests.push_back(request);
  m_client = request.client;
  const Answer& answer = m_answers[command];
  if (answer.silent) return;
  QByteArray body;
  dword(body, answer.code);
  body.append(answer.message.toUtf8());
  if (command == 10) body.append('\0');  // command 10 ends its text with a zero byte
  m_login.server().setKey(m_login.sessionKey());
  m_login.server().reply(request, body, true);
}

void FakeMessageService::sendPush(WORD pushCode, DWORD from, DWORD seq, const QByteArray& body) {
  CsPacket::Header header;
  header.cmd = testing_net::FakeCsServer::kPushCommand;
  header.subCmd = pushCode;
  header.seq = seq;
  header.fromUin = from;
  m_login.server().setKey(m_login.sessionKey());
  m_login.server().sendPacket(m_client, header, body, true);
}

QByteArray FakeMessageService::TextMessage(const QString& text, DWORD time, DWORD random) {
  // The explicit length keeps the zero byte, which construction from a plain C string would cut
  // off.
  QByteArray body("MSG\0", 4);
  for (DWORD value : {DWORD(0), time, random, DWORD(0)}) dword(body, value);  // word, time, random, colour
  body.append("\x09\0\x86\0", 4);                                             // size, effect, character set, pitch
  const QByteArray font = QStringLiteral(u"宋体").toUtf8();
  word(body, WORD(font.size()));
  body.append(font);
  word(body, 0);  // no reserved block
  const QByteArray utf8 = text.toUtf8();
  body.append(char(1));  // a text element with its one text field
  // The element length covers the field's one-byte type, its two-byte length and the text: for 5
  // bytes of text it is 8, followed by a field length of 5.
  word(body, WORD(3 + utf8.size()));
  body.append(char(1));
  word(body, WORD(utf8.size()));
  body.append(utf8);
  return body;
}

QByteArray FakeMessageService::BuddyMessagePush(const QByteArray& message) {
  QByteArray body(1, char(1));
  word(body, WORD(message.size()));
  body.append(message);
  return body;
}

void FakeMessageService::pushBuddyMessage(DWORD from, DWORD seq, const QByteArray& message) {
  sendPush(9, from, seq, BuddyMessagePush(message));
}

void FakeMessageService::pushTempMessage(WORD pushCode, DWORD from, DWORD seq, BYTE relation, DWORD root,
                                         const QByteArray& message) {
  QByteArray body(1, char(relation));
  dword(body, root);
  body.append(char(0));
  word(body, WORD(message.size()));
  body.append(message);
  word(body, 0);
  sendPush(pushCode, from, seq, body);
}

// Reads the layout that BuddyMessagePush writes: one byte, a length word at offset 1, the message
// from offset 3. A body too short for the length gives an empty message.
QByteArray FakeMessageService::BuddyMessageOf(const QByteArray& requestBody) {
  return requestBody.mid(3, readWord(requestBody, 1));
}

// Here six bytes come before the length word, so the message starts at offset 8.
QByteArray FakeMessageService::TempMessageOf(const QByteArray& requestBody) {
  return requestBody.mid(8, readWord(requestBody, 6));
}

}  // namespace testing_login
