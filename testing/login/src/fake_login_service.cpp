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

void AppendText(QByteArray& out, const QByteArray& text) {
  out.append(text);
  out.append('\0');
}
QByteArray Return(DWORD code, const QString& message) {
  QByteArray body;
  PutDword(body, code);
  AppendText(body, message.toUtf8());
  return body;
}
QByteArray Decipher(const QByteArray& raw, const QByteArray& key) {
  QByteArray body = raw;
  Xxtea::DecryptBytes(reinterpret_cast<std::uint8_t*>(body.data()), std::size_t(body.size()),
                      reinterpret_cast<const std::uint8_t*>(key.constData()));
  return body;
}

}  // namespace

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

QByteArray FakeLoginService::BodyKey(DWORD offsets) {
  std::array<BYTE, MiscUtil::kKeyTableSize> table{};
  MiscUtil::InitKeyTable(table.data());
  QByteArray key;
  for (int shift = 24; shift >= 0; shift -= 8)
    key.append(reinterpret_cast<const char*>(table.data()) + ((offsets >> shift) & 0xFF), 4);
  return key;
}

void FakeLoginService::answer(const testing_net::CsRequest& request, const QByteArray& body, const QByteArray& key) {
  m_server.setKey(key);
  m_server.reply(request, body, !key.isEmpty());
}

void FakeLoginService::handle(const testing_net::CsRequest& request) {
  const WORD command = request.header.cmd;
  if (command == 1 && request.header.subCmd == 1) {  // the detection's echo
    m_server.reply(request, {}, false);
    return;
  }
  ++m_counts[command];
  if (m_silent[command]) return;
  switch (command) {
    case 1: {
      QByteArray body = Return(m_selectReturn, m_selectReturn ? QStringLiteral("busy") : QString());
      if (m_selectReturn == 0) {
        body.append(char(m_upgrades[1].flag));
        AppendText(body, port::toCp936(m_upgrades[1].url));
        body.append(char(m_servers.size()));
        for (const ListedServer& s : m_servers) {
          body.append(char(0));
          body.append(reinterpret_cast<const char*>(&s.ip), 4);  // as the address lies in memory
          PutWord(body, s.port);
          body.append(char(s.netType));
        }
      }
      answer(request, body, {});
      return;
    }
    case 2: {
      const QByteArray key = BodyKey(request.header.toUin);
      QByteArray body = Return(m_preLoginReturn, QString());
      if (m_preLoginReturn == 0) {
        body.append(char(m_upgrades[2].flag));
        AppendText(body, m_upgrades[2].url.toUtf8());
        AppendText(body, port::toCp936(m_dynamicCode));
      }
      answer(request, body, key);
      return;
    }
    case 3: {
      const QByteArray key = BodyKey(request.header.toUin);
      const QByteArray body = Decipher(request.rawBody, key);
      m_lastLoginBody = body;
      const qsizetype accountEnd = body.indexOf('\0');
      const qsizetype ticketEnd = accountEnd < 0 ? -1 : body.indexOf('\0', accountEnd + 1);
      if (ticketEnd < 0) return;
      const QString account = port::fromCp936(body.left(accountEnd));
      const QByteArray ticket = body.mid(accountEnd + 1, ticketEnd - accountEnd - 1);
      const auto it = m_accounts.find(account);
      QByteArray expected;
      if (it != m_accounts.end())
        expected = QCryptographicHash::hash(it->second.digest.toHex() + port::toCp936(m_dynamicCode),
                                            QCryptographicHash::Md5)
                       .toHex();
      if (it == m_accounts.end() || ticket != expected) {
        answer(request, Return(0x15, QStringLiteral("密码错误")), key);
        return;
      }
      QByteArray reply = Return(0, QString());
      PutDword(reply, it->second.uin);
      PutDword(reply, 1700000000);
      PutDword(reply, 0);
      reply.append(m_sessionKey);
      reply.append("\x0A\x00\x00\x01", 4);  // 10.0.0.1 as the server saw the client
      PutWord(reply, 4321);
      answer(request, reply, key);
      return;
    }
    case 5:
      answer(request, {}, m_sessionKey);
      return;
    default:
      return;
  }
}

void FakeLoginService::push(WORD subCommand, WORD seq, const QByteArray& body) {
  m_server.setKey(m_sessionKey);
  m_server.push(subCommand, seq, body, true);
}

void FakeLoginService::pushKickOff(const QString& prompt, WORD seq) {
  QByteArray body = prompt.toUtf8();
  body.append('\0');
  push(0xFF03, seq, body);
}

}  // namespace testing_login
