// A fake media server on 127.0.0.1 (TCP, ephemeral port) for tests, audio and video in one:
// takes room logins (sub-command 1 for audio, 0xA001 for video; deciphered with the key the
// client drew, rebuilt from the offsets in the addressee, and with the account's ticket
// checked), relays each data chunk (2) or picture piece (0xA002) to the others logged in to the
// same room and sub-room for the same medium (as 3 or 0xA003), answers keep-alives, and has
// switches for the failures a client must survive. Runs on the thread that created it,
// through that thread's event loop.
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

namespace testing_media {

class FakeMediaServer {
 public:
  enum class KeepAliveReplies { Answer, Drop, Hold };

  explicit FakeMediaServer(QByteArray keyText = MiscUtil::DefaultKeyText());
  ~FakeMediaServer();
  FakeMediaServer(const FakeMediaServer&) = delete;
  FakeMediaServer& operator=(const FakeMediaServer&) = delete;

  [[nodiscard]] bool listen();
  WORD port() const;

  // The ticket a Uin logs in with; a login with another ticket (or of an unknown Uin) is refused.
  void setTicket(DWORD uin, const QString& ticket) { m_tickets[uin] = ticket.toUtf8(); }
  // Told of every login it answers: the Uin, room, sub-room, the return code (0: logged in) and
  // whether it is a video login.
  using LoginObserver = std::function<void(DWORD uin, DWORD room, DWORD subRoom, DWORD code, bool video)>;
  void setLoginObserver(LoginObserver observer) { m_loginObserver = std::move(observer); }
  // Refuses every login with this return code (0: logins are judged by their ticket again).
  void refuseLogins(DWORD code) { m_refusal = code; }
  // Hold keeps the replies until releaseKeepAlives.
  void setKeepAliveReplies(KeepAliveReplies mode) { m_keepAliveMode = mode; }
  void releaseKeepAlives();
  // Closes every client's connection.
  void closeConnections();
  // Stops listening and closes every connection; listen() starts again on a new port.
  void stopListening();
  // A chunk of sub-command 3 to `uin` whose body is not a chunk at all.
  void pushGarbage(DWORD uin, const QByteArray& body);
  // A well-formed voice chunk to `uin` that names `uin` itself as its speaker.
  void pushOwnUin(DWORD uin, const QByteArray& data);

  int logins() const { return m_logins; }
  int refusedLogins() const { return m_refused; }
  int keepAlives() const { return m_keepAlives; }
  // Data chunks received (sub-command 2) and their bodies, in order.
  const std::vector<QByteArray>& chunks() const { return m_chunks; }
  // Picture pieces received (sub-command 0xA002), their bodies in order.
  const std::vector<QByteArray>& pieces() const { return m_pieces; }
  // The last login's deciphered body.
  const QByteArray& lastLoginBody() const { return m_lastLoginBody; }
  // Connections accepted so far.
  int connections() const;

 private:
  struct Member {
    DWORD uin = 0;
    DWORD room = 0;
    DWORD subRoom = 0;
    bool video = false;
  };

  void handle(const testing_net::CsRequest& request);
  void login(const testing_net::CsRequest& request);
  void relay(const testing_net::CsRequest& request);
  void keepAlive(const testing_net::CsRequest& request);
  void sendPush(int client, DWORD speaker, const QByteArray& body, WORD subCommand);
  std::optional<int> clientOf(DWORD uin) const;

  QByteArray m_keyText;
  std::unique_ptr<testing_net::FakeCsServer> m_server;
  std::map<DWORD, QByteArray> m_tickets;
  LoginObserver m_loginObserver;
  std::map<int, Member> m_members;
  std::vector<testing_net::CsRequest> m_heldKeepAlives;
  std::vector<QByteArray> m_chunks;
  std::vector<QByteArray> m_pieces;
  QByteArray m_lastLoginBody;
  KeepAliveReplies m_keepAliveMode = KeepAliveReplies::Answer;
  DWORD m_refusal = 0;
  WORD m_pushSeq = 0;
  int m_logins = 0;
  int m_refused = 0;
  int m_keepAlives = 0;
  int m_pastConnections = 0;
};

}  // namespace testing_media
