// A client of the local platform service as the service sees it, for the service's tests: one
// connection to the session server speaking the packet protocol.
#pragma once

#include <optional>
#include <vector>

#include <QTcpSocket>

#include "network/cs_packet_header.h"
#include "network/xxtea.h"
#include "shared/misc_util.h"
#include "testing/event_loop.h"
#include "testing/login/fake_login_service.h"
#include "testing/net/fake_cs_server.h"

namespace platform_service::testclient {

using namespace Qt::StringLiterals;

inline constexpr DWORD kKeyOffsets = 0x01020304;
inline constexpr WORD kPush = testing_net::FakeCsServer::kPushCommand;
inline constexpr WORD kKeepAlive = 5;

struct Packet {
  CsPacket::Header header;
  QByteArray body;  // as it arrived
};

inline QByteArray decipher(QByteArray body, const QByteArray& key) {
  Xxtea::DecryptBytes(reinterpret_cast<std::uint8_t*>(body.data()), std::size_t(body.size()),
                      reinterpret_cast<const std::uint8_t*>(key.constData()));
  return body;
}

// The zero-ended text at `at`; `at` moves past it.
inline QByteArray textAt(const QByteArray& body, qsizetype& at) {
  const qsizetype end = body.indexOf('\0', at);
  const QByteArray text = end < 0 ? QByteArray() : body.mid(at, end - at);
  at = end < 0 ? body.size() : end + 1;
  return text;
}

// A client as the service sees it: one connection to the session server speaking the
// packet protocol, with just enough of it to sign in, send and read what comes back.
class RawClient {
 public:
  [[nodiscard]] bool signIn(WORD port, const QString& account, const QString& password) {
    m_socket.connectToHost(u"127.0.0.1"_s, port);
    if (!testing_support::runUntil([&] { return m_socket.state() == QAbstractSocket::ConnectedState; })) return false;
    const QByteArray bodyKey = testing_login::FakeLoginService::BodyKey(kKeyOffsets, MiscUtil::DefaultKeyText());
    send(2, 0, kKeyOffsets, {}, bodyKey);
    const std::optional<QByteArray> preLogin = answer(2, bodyKey);
    if (!preLogin) return false;
    qsizetype at = 6;  // return code, empty message, upgrade flag
    (void)textAt(*preLogin, at);
    const QString code = QString::fromLatin1(textAt(*preLogin, at));
    QByteArray login = account.toLatin1() + '\0';
    login += testing_login::LoginTicket(PasswordDigest(password), code) + '\0';
    login += char(1);  // online
    send(3, 0, kKeyOffsets, login, bodyKey);
    const std::optional<QByteArray> signedIn = answer(3, bodyKey);
    constexpr qsizetype kKeyAt = 17;  // return code, empty message, Uin, time, reserved
    if (!signedIn || signedIn->left(4) != QByteArray(4, '\0') || signedIn->size() < kKeyAt + 16) return false;
    m_key = signedIn->mid(kKeyAt, 16);
    return true;
  }

  void send(WORD command, WORD sub, DWORD to, const QByteArray& body) { send(command, sub, to, body, m_key); }
  // The version bytes of the headers sent from now on.
  void setVersion(BYTE main, BYTE sub) {
    m_mainVer = main;
    m_subVer = sub;
  }

  // The answer to the last request of `command`, deciphered.
  std::optional<QByteArray> answer(WORD command) { return answer(command, m_key); }

  // The pushes of `code` received so far, deciphered.
  std::vector<Packet> pushes(WORD code) {
    read();
    std::vector<Packet> out;
    for (const Packet& p : m_received)
      if (p.header.cmd == kPush && p.header.subCmd == code) out.push_back({p.header, decipher(p.body, m_key)});
    return out;
  }

  // The headers of every push received so far, of any code.
  std::vector<CsPacket::Header> pushHeaders() {
    read();
    std::vector<CsPacket::Header> out;
    for (const Packet& p : m_received)
      if (p.header.cmd == kPush) out.push_back(p.header);
    return out;
  }

  // Waits until a push of `code` arrived.
  [[nodiscard]] bool waitForPush(WORD code) {
    return testing_support::runUntil([&] { return !pushes(code).empty(); });
  }

  // The connection breaks off, as a reset one does.
  void reset() { m_socket.abort(); }

  // Everything the service sent before the answer to a request made now has arrived.
  [[nodiscard]] bool catchUp() {
    send(kKeepAlive, 0, 0, {});
    return answer(kKeepAlive).has_value();
  }

 private:
  void send(WORD command, WORD sub, DWORD to, const QByteArray& body, const QByteArray& key) {
    CsPacket::Header header;
    header.mainVer = m_mainVer;
    header.subVer = m_subVer;
    header.cmd = command;
    header.subCmd = sub;
    header.seq = ++m_seq;
    header.toUin = to;
    header.crypt = 1;
    m_socket.write(testing_net::FakeCsServer::buildPacket(header, body, key));
  }

  std::optional<QByteArray> answer(WORD command, const QByteArray& key) {
    std::optional<QByteArray> found;
    (void)testing_support::runUntil([&] {
      read();
      for (auto it = m_received.begin(); it != m_received.end(); ++it) {
        if (it->header.cmd != command) continue;
        found = decipher(it->body, key);
        m_received.erase(it);
        return true;
      }
      return false;
    });
    return found;
  }

  void read() {
    m_pending += m_socket.readAll();
    while (m_pending.size() >= qsizetype(CsPacket::kAddressedSize)) {
      const auto* bytes = reinterpret_cast<const BYTE*>(m_pending.constData());
      const qsizetype length = qsizetype(CsPacket::ReadDwordBE(bytes + CsPacket::kLengthOffset));
      if (m_pending.size() < length) return;
      Packet packet;
      if (CsPacket::ReadHeader(bytes, std::size_t(length), packet.header))
        packet.body = m_pending.mid(qsizetype(CsPacket::kHeaderSize), length - qsizetype(CsPacket::kOverhead));
      m_received.push_back(packet);
      m_pending.remove(0, length);
    }
  }

  QTcpSocket m_socket;
  QByteArray m_pending;
  QByteArray m_key;
  DWORD m_seq = 0;
  BYTE m_mainVer = 1;
  BYTE m_subVer = 0;
  std::vector<Packet> m_received;
};

}  // namespace platform_service::testclient
