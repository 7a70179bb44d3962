/*
 * Plays the servers a client meets while signing in, all behind one TCP server: server selection,
 * pre-login, login, and the session that follows. `handle` dispatches on the command and picks the
 * key: none for selection, one derived from the header's `toUin` for pre-login and login, the
 * session key afterwards. The dynamic code sent by pre-login must come back hashed into the login
 * ticket. Connections are remembered by user number, and commands without a built-in answer go to
 * registered handlers.
 */
#include "testing/login/fake_login_service.h"

#include <array>
#include <cstring>

#include <QCryptographicHash>

#include "network/xxtea.h"
#include "port/codepage.h"
#include "shared/misc_util.h"
#include "testing/login/reply_writer.h"

namespace testing_login {
namespace {

// Takes bytes already encoded, because texts here are partly CP936, whereas `PutText` always
// writes UTF-8.
void AppendText(QByteArray& out, const QByteArray& text) {
  out.append(text);
  out.append('\0');
}
// Decrypts a copy in place, leaving the recorded request as it arrived. The key must hold 16
// bytes, as those from `BodyKey` do.
QByteArray Decipher(const QByteArray& raw, const QByteArray& key) {
  QByteArray body = raw;
  Xxtea::DecryptBytes(reinterpret_cast<std::uint8_t*>(body.data()), std::size_t(body.size()),
                      reinterpret_cast<const std::uint8_t*>(key.constData()));
  return body;
}

}  // namespace

QByteArray SelectServerReply(DWORD code, const QString& message, BYTE upgradeFlag, const QString& upgradeUrl,
                             const std::vector<ListedServer>& servers) {
  QByteArray body = ReplyResult(code, message);
  if (code != 0) return body;
  body.append(char(upgradeFlag));
  AppendText(body, port::ToCp936(upgradeUrl));
  body.append(char(servers.size()));
  for (const ListedServer& s : servers) {
    body.append(char(0));
    body.append(reinterpret_cast<const char*>(&s.ip), 4);  // as the address lies in memory
    PutWord(body, s.port);
    body.append(char(s.netType));
  }
  return body;
}

QByteArray PreLoginReply(DWORD code, BYTE upgradeFlag, const QString& upgradeUrl, const QString& dynamicCode) {
  QByteArray body = ReplyResult(code, QString());
  if (code != 0) return body;
  body.append(char(upgradeFlag));
  // The address is UTF-8 here but CP936 in `SelectServerReply`.
  AppendText(body, upgradeUrl.toUtf8());
  AppendText(body, port::ToCp936(dynamicCode));
  return body;
}

QByteArray LoginReply(DWORD uin, DWORD serverTime, const QByteArray& sessionKey, DWORD clientIp, WORD clientPort) {
  QByteArray body = ReplyResult(0, QString());
  PutDword(body, uin);
  PutDword(body, serverTime);
  PutDword(body, 0);
  // Written without a length, so the reader has to know the key's size.
  body.append(sessionKey);
  PutDword(body, clientIp);
  PutWord(body, clientPort);
  return body;
}

// MD5 over the digest's lowercase hex digits followed by the code's CP936 bytes. The ticket is
// itself 32 lowercase hex digits, and `handle` compares it byte for byte.
QByteArray LoginTicket(const QByteArray& digest, const QString& dynamicCode) {
  return QCryptographicHash::hash(digest.toHex() + port::ToCp936(dynamicCode), QCryptographicHash::Md5).toHex();
}

QString AccountText(const QByteArray& bytes) { return port::FromCp936(bytes); }

// Expects account, zero, ticket, zero, and ignores what follows. For "bob", 0, "abc", 0 the zeros
// are at 3 and 7, so the ticket is the 3 bytes from 4. Without both zeros it returns false and
// leaves the outputs alone.
bool ReadLoginRequest(const QByteArray& body, QString& account, QByteArray& ticket) {
  const qsizetype accountEnd = body.indexOf('\0');
  const qsizetype ticketEnd = accountEnd < 0 ? -1 : body.indexOf('\0', accountEnd + 1);
  if (ticketEnd < 0) return false;
  account = AccountText(body.left(accountEnd));
  ticket = body.mid(accountEnd + 1, ticketEnd - accountEnd - 1);
  return true;
}

FakeLoginService::FakeLoginService() : m_server(testing_net::FakeCsServer::Transport::Tcp) {
  m_server.setHandler([this](const testing_net::CsRequest& request) { handle(request); });
}
FakeLoginService::~FakeLoginService() = default;

bool FakeLoginService::listen() { return m_server.listen(); }
WORD FakeLoginService::port() const { return m_server.port(); }

void FakeLoginService::addAccount(const QString& account, const QByteArray& digest, DWORD uin) {
  m_accounts[account] = {digest, uin};
}

int FakeLoginService::count(WORD command) const {
  const auto it = m_counts.find(command);
  return it == m_counts.end() ? 0 : it->second;
}

// Each byte of `offsets`, highest first, is a position in the table from which four bytes are
// copied, giving 16 in all. 0x01020304 joins table bytes 1-4, 2-5, 3-6 and 4-7. An offset of 255
// reads up to byte 258, so the table must reach that far.
QByteArray FakeLoginService::BodyKey(DWORD offsets, const QByteArray& keyText) {
  std::array<BYTE, MiscUtil::kKeyTableSize> table{};
  MiscUtil::InitKeyTable(table.data(), keyText);
  QByteArray key;
  for (int shift = 24; shift >= 0; shift -= 8)
    key.append(reinterpret_cast<const char*>(table.data()) + ((offsets >> shift) & 0xFF), 4);
  return key;
}

// The server holds one key at a time, so it is set before every reply. An empty key sends the body
// plain.
void FakeLoginService::answer(const testing_net::CsRequest& request, const QByteArray& body, const QByteArray& key) {
  m_server.setKey(key);
  m_server.reply(request, body, !key.isEmpty());
}

void FakeLoginService::handle(const testing_net::CsRequest& request) {
  const WORD command = request.header.cmd;
  // Answered before the counting, so `count(1)` leaves these echoes out.
  if (command == 1 && request.header.subCmd == 1) {  // the detection's echo
    m_server.reply(request, {}, false);
    return;
  }
  ++m_counts[command];
  // The newest connection replaces an older one for the same user; requests without a sender
  // number are not tracked.
  if (request.header.fromUin) m_clients[request.header.fromUin] = request.client;
  // A silenced command is still counted, so a test can see that it arrived.
  if (m_silent[command]) return;
  switch (command) {
    case 1:
      answer(request,
             SelectServerReply(m_selectReturn, m_selectReturn ? QStringLiteral("busy") : QString(), m_upgrades[1].flag,
                               m_upgrades[1].url, m_servers),
             {});
      return;
    case 2:
      answer(request, PreLoginReply(m_preLoginReturn, m_upgrades[2].flag, m_upgrades[2].url, m_dynamicCode),
             BodyKey(request.header.toUin));
      return;
    case 3: {
      const QByteArray key = BodyKey(request.header.toUin);
      const QByteArray body = Decipher(request.rawBody, key);
      // Kept before the checks, so a test can also read the body of a refused login.
      m_lastLoginBody = body;
      QString account;
      QByteArray ticket;
      if (!ReadLoginRequest(body, account, ticket)) return;
      const auto it = m_accounts.find(account);
      // An unknown account and a wrong ticket get the same refusal. The ticket is checked against
      // the present dynamic code, so changing the code after pre-login makes the login fail.
      if (it == m_accounts.end() || ticket != LoginTicket(it->second.digest, m_dynamicCode)) {
        answer(request, ReplyResult(0x15, QStringLiteral("密码错误")), key);
        return;
      }
      // Ties the account's number to this connection whatever sender number the login's header
      // carried.
      m_clients[it->second.uin] = request.client;
      // 10.0.0.1 as the server saw the client (bytes 0A 00 00 01 on the wire).
      answer(request, LoginReply(it->second.uin, 1700000000, m_sessionKey, 0x0A000001, 4321), key);
      return;
    }
    case 5:
      answer(request, {}, m_sessionKey);
      return;
    default:
      // The handler has to send any reply itself; without a handler the request is only counted.
      if (const auto handler = m_handlers.find(command); handler != m_handlers.end()) handler->second(request);
      return;
  }
}

std::optional<int> FakeLoginService::clientOf(DWORD uin) const {
  const auto it = m_clients.find(uin);
  if (it == m_clients.end()) return std::nullopt;
  return it->second;
}

// Only a `crypt` value of 1 is deciphered, with the session key; any other body is returned as
// received.
QByteArray FakeLoginService::sessionBody(const testing_net::CsRequest& request) const {
  return request.header.crypt == 1 ? Decipher(request.rawBody, m_sessionKey) : request.rawBody;
}

void FakeLoginService::push(WORD subCommand, WORD seq, const QByteArray& body, DWORD from) {
  // Set again because the last `answer` may have left the pre-login or login key in the server.
  m_server.setKey(m_sessionKey);
  m_server.push(subCommand, seq, body, true, from);
}

QByteArray KickOffBody(const QString& prompt) {
  QByteArray body = prompt.toUtf8();
  body.append('\0');
  return body;
}

void FakeLoginService::pushKickOff(const QString& prompt, WORD seq) { push(0xFF03, seq, KickOffBody(prompt)); }

}  // namespace testing_login
