// The local platform service: a balance server and a session server on 127.0.0.1 speaking
// the client-server packet protocol to any number of clients at once. Each connection of the
// session server is a session (signed in once command 3 succeeds); the served areas answer
// its requests and push to other sessions through this object. Runs on the thread that made
// it, through that thread's event loop.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QTimer>

#include "kept_pushes.h"
#include "platform_data.h"
#include "testing/net/fake_cs_server.h"

namespace platform_service {

// One request, its body deciphered.
struct Request {
  int client = 0;
  CsPacket::Header header;
  QByteArray body;
};

struct Session {
  int client = 0;
  DWORD uin = 0;  // 0 until signed in
  BYTE status = 0;
  QByteArray key;          // the session key once signed in
  QByteArray dynamicCode;  // of the last pre-login
  QByteArray ticket;       // the sign-in ticket, which the media server checks
  // The latest keep-alive: its sequence (its copies sent again share it), when it came (before
  // the first: when the client's first request after its sign-in came, which its keep-alives
  // follow a minute apart) and the id of the first kept push made after it was answered.
  std::optional<WORD> keepAliveSeq;
  std::chrono::steady_clock::time_point keepAliveAt;
  bool requestedSinceSignIn = false;
  std::uint64_t answeredBefore = 0;
  bool signedIn() const { return uin != 0; }
};

class PlatformServer;

// One served area of the platform (sign-in, contacts, groups, ...).
class Area {
 public:
  virtual ~Area();
  // Answers a request; false when the command is not this area's.
  virtual bool handle(PlatformServer& server, Session& session, const Request& request) = 0;
  // A session signed in, or ended (its uin is still set).
  virtual void signedIn(PlatformServer&, Session&) {}
  virtual void signedOut(PlatformServer&, Session&) {}
};

class PlatformServer {
 public:
  PlatformServer(PlatformData data, QByteArray keyText);
  ~PlatformServer();

  // Listens on 127.0.0.1; a port of 0 lets the system choose.
  [[nodiscard]] bool listen(WORD balancePort, WORD sessionPort);
  WORD balancePort() const { return m_balance.port(); }
  WORD sessionPort() const { return m_session.port(); }
  void addArea(std::unique_ptr<Area> area);
  // Called with a line for every request and every sign-in and sign-out.
  void setReporter(std::function<void(const QString&)> reporter) { m_report = std::move(reporter); }

  const PlatformData& data() const { return m_data; }
  // Two users became buddies for the rest of this run: later list fetches show it.
  bool befriend(DWORD uin, DWORD other) { return m_data.befriend(uin, other); }
  // Changes for the rest of this run, which later list fetches show (PlatformData).
  bool dissolve(DWORD discussion) { return m_data.dissolve(discussion); }
  bool leave(DWORD group, DWORD uin) { return m_data.leave(group, uin); }
  const QByteArray& keyText() const { return m_keyText; }
  // The upgrade the sign-in replies announce: its kind (0: none, 4: download in the
  // background) and the address of its version list.
  void announceUpgrade(BYTE kind, const QString& listUrl) {
    m_upgradeKind = kind;
    m_upgradeUrl = listUrl;
  }
  BYTE upgradeKind() const { return m_upgradeKind; }
  const QString& upgradeUrl() const { return m_upgradeUrl; }
  // The signed-in session of a user; null when the user is not signed in.
  Session* sessionOf(DWORD uin);
  std::vector<Session*> signedInSessions();

  // Answers on the balance server, not enciphered.
  void replyPlain(const Request& request, const QByteArray& body);
  // Answers under `key` (a body key) or, when empty, the session's key.
  void reply(const Session& session, const Request& request, const QByteArray& body, const QByteArray& key = {});
  // A push (command 7, the push code as sub-command) from `fromUin` to a signed-in session.
  void push(Session& to, WORD pushCode, DWORD fromUin, const QByteArray& body);
  // A push to a user that is kept until the user's client shows it has it (KeptPushes): written
  // now when the user is signed in, and again at every later sign-in until then.
  void keep(DWORD to, WORD pushCode, DWORD fromUin, const QByteArray& body);
  // The session server that the balance server names: the service's own, or one in front of it.
  WORD announcedSessionPort() const { return m_announcedSessionPort ? m_announcedSessionPort : sessionPort(); }
  void announceSessionPort(WORD port) { m_announcedSessionPort = port; }
  // A push under a header of the caller's (its sequence number and receiver set here).
  void push(Session& to, CsPacket::Header header, const QByteArray& body);
  // Marks a session signed in (its key already set and told to the client) and tells the
  // areas; a session of the same user elsewhere is kicked off and ends.
  void signIn(Session& session, DWORD uin, BYTE status);
  // Closes every connection (the clients see the server go).
  void dropConnections();
  // Whether the sign-in server takes new connections (they wait while it does not).
  void setAccepting(bool on);
  void report(const QString& line) const;

 private:
  void onBalance(const testing_net::CsRequest& raw);
  void onSession(const testing_net::CsRequest& raw);
  void onClosed(int client);
  void signOut(Session& session);
  void dispatch(Session& session, const Request& request);
  // A keep-alive came: the pushes written before the previous one was answered have been read.
  void noteKeepAlive(Session& session, WORD seq);
  // Ends the sessions whose client has sent no keep-alive for too long.
  void dropSilentSessions();

  PlatformData m_data;
  QByteArray m_keyText;
  BYTE m_upgradeKind = 0;
  QString m_upgradeUrl;
  testing_net::FakeCsServer m_balance;
  testing_net::FakeCsServer m_session;
  std::map<int, Session> m_sessions;
  // The last push sequence by receiver, kept across sessions.
  std::map<DWORD, WORD> m_pushSeqs;
  KeptPushes m_kept;
  WORD m_announcedSessionPort = 0;
  QTimer m_silenceWatch;
  std::vector<std::unique_ptr<Area>> m_areas;
  std::function<void(const QString&)> m_report;
};

// Reading request bodies: big-endian numbers and zero-ended texts, never past the end.
class BodyReader {
 public:
  explicit BodyReader(const QByteArray& body) : m_body(body) {}
  BYTE byte();
  WORD word();
  DWORD dword();
  QByteArray bytes(qsizetype count);
  QByteArray text();  // up to the next zero byte, which is skipped
  // A 16-bit count, then that many 32-bit numbers (Uins, group numbers); empty when short.
  std::vector<DWORD> numbers();
  bool ok() const { return m_ok; }

 private:
  const QByteArray& m_body;
  qsizetype m_at = 0;
  bool m_ok = true;
};

}  // namespace platform_service
