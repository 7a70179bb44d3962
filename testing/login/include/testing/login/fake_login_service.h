// A fake login service on 127.0.0.1 (TCP): answers command 1 (server list and upgrade
// answer), 2 (pre-login, dynamic code) and 3 (login, checking the ticket against the
// account's password digest), the keep-alive (5) and the echo of the network detection, and
// sends kick-off and other pushes under the session key. Each command can be told to stay
// silent. Runs on the thread that made it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "shared/misc_util.h"
#include "testing/net/fake_cs_server.h"

namespace testing_login {

struct FakeAccount {
  QByteArray digest;  // 16 bytes
  DWORD uin = 0;
};

struct ListedServer {
  DWORD ip = 0;  // first octet in the lowest byte
  WORD port = 0;
  BYTE netType = 1;
};

// The bodies of the sign-in, as the login and service server codes them.
// Command 1: the session servers to try.
QByteArray SelectServerReply(DWORD code, const QString& message, BYTE upgradeFlag, const QString& upgradeUrl,
                             const std::vector<ListedServer>& servers);
// Command 2: the one-time code the ticket is made with.
QByteArray PreLoginReply(DWORD code, BYTE upgradeFlag, const QString& upgradeUrl, const QString& dynamicCode);
// Command 3, accepted: the session key and the client's address (first octet in the lowest
// byte) as the server saw it.
QByteArray LoginReply(DWORD uin, DWORD serverTime, const QByteArray& sessionKey, DWORD clientIp, WORD clientPort);
// The ticket a client sends for an account with that password digest.
QByteArray LoginTicket(const QByteArray& digest, const QString& dynamicCode);
// The account and ticket of a command-3 request body; false when they cannot be read.
bool ReadLoginRequest(const QByteArray& body, QString& account, QByteArray& ticket);
// The account as the request carries it (code page 936).
QString AccountText(const QByteArray& bytes);
// The body of the kick-off push (0xFF03): the prompt, UTF-8, ended by a zero byte.
QByteArray KickOffBody(const QString& prompt);

class FakeLoginService {
 public:
  FakeLoginService();
  ~FakeLoginService();

  [[nodiscard]] bool listen();
  WORD port() const;
  testing_net::FakeCsServer& server() { return m_server; }

  void addAccount(const QString& account, const QByteArray& digest, DWORD uin);
  // Command 1's answer; an empty list sends "SERVER_NUM" 0.
  void setServerList(std::vector<ListedServer> servers) { m_servers = std::move(servers); }
  void setSelectServerReturn(DWORD code) { m_selectReturn = code; }
  // The upgrade answer of command 1 or 2.
  void setUpgrade(WORD command, BYTE flag, const QString& url) { m_upgrades[command] = {flag, url}; }
  void setPreLoginReturn(DWORD code) { m_preLoginReturn = code; }
  // Commands that get no answer.
  void setSilent(WORD command, bool silent) { m_silent[command] = silent; }
  const QByteArray& sessionKey() const { return m_sessionKey; }
  const QString& dynamicCode() const { return m_dynamicCode; }
  // Requests of a command seen so far.
  int count(WORD command) const;
  // The last login request's deciphered body.
  QByteArray lastLoginBody() const { return m_lastLoginBody; }

  // Requests of a command the service does not answer itself go to `handler`.
  void setCommandHandler(WORD command, std::function<void(const testing_net::CsRequest&)> handler) {
    m_handlers[command] = std::move(handler);
  }
  // The connection of a signed-in account, learnt from its login and from the sender Uin of its
  // requests.
  std::optional<int> clientOf(DWORD uin) const;
  // A request's body deciphered with the session key.
  QByteArray sessionBody(const testing_net::CsRequest& request) const;

  // Pushes under the session key to the signed-in client.
  void pushKickOff(const QString& prompt, WORD seq);
  void push(WORD subCommand, WORD seq, const QByteArray& body, DWORD from = 0);

  // The body key a client drew, rebuilt from the offsets word of the header and the key
  // text both ends hold.
  static QByteArray BodyKey(DWORD offsets, const QByteArray& keyText = MiscUtil::DefaultKeyText());

  // Answers a request as the service does (what the server hands it before another fake takes
  // the requests over).
  void handle(const testing_net::CsRequest& request);

 private:
  void answer(const testing_net::CsRequest& request, const QByteArray& body, const QByteArray& key);

  testing_net::FakeCsServer m_server;
  std::map<QString, FakeAccount> m_accounts;
  std::vector<ListedServer> m_servers;
  DWORD m_selectReturn = 0;
  DWORD m_preLoginReturn = 0;
  struct Upgrade {
    BYTE flag = 0;
    QString url;
  };
  std::map<WORD, Upgrade> m_upgrades;
  std::map<WORD, bool> m_silent;
  std::map<WORD, int> m_counts;
  std::map<WORD, std::function<void(const testing_net::CsRequest&)>> m_handlers;
  std::map<DWORD, int> m_clients;
  QString m_dynamicCode = QStringLiteral("dyn-7Q");
  QByteArray m_sessionKey = QByteArray("SESSION-KEY-0123", 16);
  QByteArray m_lastLoginBody;
};

}  // namespace testing_login
