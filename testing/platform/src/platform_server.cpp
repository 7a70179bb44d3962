/*
 * Runs two listening servers, one for balance requests and one for sessions, and routes requests
 * to the areas. `onSession` finds the connection's session, deciphers the body and offers the
 * request to the areas in the order they were added until one takes it. Areas answer through
 * `reply`, `push` and `keep`. `signIn` and `signOut` change a session's state and tell every area,
 * and a timer drops sessions that went silent. `BodyReader` at the end reads request bodies, most
 * significant byte first.
 */
#include "platform_server.h"

#include "network/xxtea.h"
#include "service_numbers.h"
#include "testing/login/fake_login_service.h"

using namespace Qt::StringLiterals;

namespace platform_service {

namespace {

constexpr WORD kEchoSubCommand = 1;  // the network detection's echo of command 1
constexpr WORD kKickOffPush = 0xFF03;
// A client sends a keep-alive every minute and gives the service up 20 seconds after one that
// got no answer: a client silent for this long since its last one has given the service up by
// now, or cannot hear it (less two seconds for the way a packet takes).
constexpr std::chrono::seconds kSilenceLimit{78};
constexpr std::chrono::milliseconds kSilenceCheck{1000};

QByteArray decipher(const QByteArray& raw, const QByteArray& key) {
  // A key of any other length, such as the empty one `signOut` leaves behind, returns the body as
  // it came.
  if (key.size() != qsizetype(Xxtea::kKeySize)) return raw;
  QByteArray body = raw;
  Xxtea::DecryptBytes(reinterpret_cast<std::uint8_t*>(body.data()), std::size_t(body.size()),
                      reinterpret_cast<const std::uint8_t*>(key.constData()));
  return body;
}

QString commandText(const CsPacket::Header& h) { return u"%1/%2"_s.arg(h.cmd).arg(h.subCmd); }

}  // namespace

Area::~Area() = default;

PlatformServer::PlatformServer(PlatformData data, QByteArray keyText)
    : m_data(std::move(data)),
      m_keyText(std::move(keyText)),
      m_balance(testing_net::FakeCsServer::Transport::Tcp),
      m_session(testing_net::FakeCsServer::Transport::Tcp) {
  for (testing_net::FakeCsServer* server : {&m_balance, &m_session}) server->setRecording(false);
  m_balance.setHandler([this](const testing_net::CsRequest& r) { onBalance(r); });
  m_session.setHandler([this](const testing_net::CsRequest& r) { onSession(r); });
  m_session.setCloseHandler([this](int client) { onClosed(client); });
  m_silenceWatch.setInterval(kSilenceCheck);
  QObject::connect(&m_silenceWatch, &QTimer::timeout, [this] { dropSilentSessions(); });
}

PlatformServer::~PlatformServer() = default;

bool PlatformServer::listen(WORD balancePort, WORD sessionPort) {
  if (!m_balance.listen(balancePort) || !m_session.listen(sessionPort)) return false;
  m_silenceWatch.start();
  return true;
}

void PlatformServer::addArea(std::unique_ptr<Area> area) { m_areas.push_back(std::move(area)); }

void PlatformServer::report(const QString& line) const {
  if (m_report) m_report(line);
}

Session* PlatformServer::sessionOf(DWORD uin) {
  // `signOut` leaves 0 in a session, so a search for 0 could find a connection with nobody signed
  // in.
  if (uin == 0) return nullptr;
  for (auto& [client, session] : m_sessions)
    if (session.uin == uin) return &session;
  return nullptr;
}

std::vector<Session*> PlatformServer::signedInSessions() {
  std::vector<Session*> out;
  for (auto& [client, session] : m_sessions)
    if (session.signedIn()) out.push_back(&session);
  return out;
}

void PlatformServer::onBalance(const testing_net::CsRequest& raw) {
  Request request{raw.client, raw.header, raw.rawBody};
  report(u"balance %1"_s.arg(commandText(raw.header)));
  if (raw.header.cmd == kSelectServer && raw.header.subCmd == kEchoSubCommand) {
    replyPlain(request, {});
    return;
  }
  // Only the login area answers the balance server; a session of its own is not kept.
  Session none;
  none.client = raw.client;
  for (const auto& area : m_areas)
    if (area->handle(*this, none, request)) return;
}

void PlatformServer::onSession(const testing_net::CsRequest& raw) {
  Session& session = m_sessions[raw.client];
  session.client = raw.client;
  Request request{raw.client, raw.header, raw.rawBody};
  if (raw.header.cmd == kSelectServer && raw.header.subCmd == kEchoSubCommand) {
    m_session.setKey({});
    m_session.reply(raw, {}, false);
    return;
  }
  QByteArray key;
  // The sign-in commands use a key made from the number in the header and the key text, as they
  // have to be readable before the session has a key of its own.
  if (raw.header.cmd == kPreLogin || raw.header.cmd == kLogin)
    key = testing_login::FakeLoginService::BodyKey(raw.header.toUin, m_keyText);
  else
    key = session.key;
  if (raw.header.crypt == 1) request.body = decipher(raw.rawBody, key);
  report(u"request %1 %2"_s.arg(session.uin).arg(commandText(raw.header)));
  // Before the sign-in only the sign-in itself is answered.
  if (!session.signedIn() && raw.header.cmd != kPreLogin && raw.header.cmd != kLogin) return;
  // The first request after a sign-in restarts the silence clock, once; from then on only
  // keep-alives do.
  if (session.signedIn() && !session.requestedSinceSignIn) {
    session.requestedSinceSignIn = true;
    session.keepAliveAt = std::chrono::steady_clock::now();
  }
  // Has to come before the dispatch: the mark it takes must stand for pushes written ahead of the
  // answer.
  if (raw.header.cmd == kKeepAlive) noteKeepAlive(session, raw.header.seq);
  dispatch(session, request);
}

void PlatformServer::noteKeepAlive(Session& session, WORD seq) {
  if (session.keepAliveSeq == seq) return;  // a copy sent again
  // The client sends a keep-alive only once the previous one was answered, and it handles what
  // came in the order it came: it has read every push written before that answer.
  if (session.keepAliveSeq) m_kept.confirm(session.uin, session.answeredBefore);
  session.keepAliveSeq = seq;
  session.keepAliveAt = std::chrono::steady_clock::now();
  // This mark is used at the next keep-alive with a new number, not at this one, so a push kept
  // after it is taken waits for a later keep-alive.
  session.answeredBefore = m_kept.nextId(session.uin);  // answered right after this
}

void PlatformServer::dropSilentSessions() {
  const auto now = std::chrono::steady_clock::now();
  // Collected first, because dropping a connection can lead to `onClosed`, which erases from the
  // map being walked.
  std::vector<std::pair<int, DWORD>> silent;
  for (const auto& [client, session] : m_sessions)
    if (session.signedIn() && now - session.keepAliveAt > kSilenceLimit) silent.emplace_back(client, session.uin);
  for (const auto& [client, uin] : silent) {
    report(u"silent %1"_s.arg(uin));
    m_session.dropConnection(client);
  }
}

void PlatformServer::dispatch(Session& session, const Request& request) {
  for (const auto& area : m_areas)
    if (area->handle(*this, session, request)) return;
  report(u"unanswered %1 %2"_s.arg(session.uin).arg(commandText(request.header)));
}

void PlatformServer::replyPlain(const Request& request, const QByteArray& body) {
  testing_net::CsRequest raw;
  raw.header = request.header;
  raw.client = request.client;
  m_balance.setKey({});
  m_balance.reply(raw, body, false);
}

void PlatformServer::reply(const Session& session, const Request& request, const QByteArray& body,
                           const QByteArray& key) {
  testing_net::CsRequest raw;
  raw.header = request.header;
  raw.client = session.client;
  // The key is set on the server, not per connection, so it has to be set again before each
  // packet; an empty `key` means the session's own.
  m_session.setKey(key.isEmpty() ? session.key : key);
  m_session.reply(raw, body, true);
}

void PlatformServer::push(Session& to, WORD pushCode, DWORD fromUin, const QByteArray& body) {
  CsPacket::Header header;
  header.cmd = testing_net::FakeCsServer::kPushCommand;
  header.subCmd = pushCode;
  header.fromUin = fromUin;
  push(to, header, body);
}

void PlatformServer::keep(DWORD to, WORD pushCode, DWORD fromUin, const QByteArray& body) {
  // Kept before the receiver is looked up, so an absent user still gets it from `signIn` later.
  const KeptPushes::Push& kept = m_kept.keep(to, pushCode, fromUin, body);
  if (Session* receiver = sessionOf(to)) push(*receiver, kept.code, kept.from, kept.body);
}

void PlatformServer::push(Session& to, CsPacket::Header header, const QByteArray& body) {
  // Counted per user, not per connection, so the numbers go on after a new sign-in.
  header.seq = ++m_pushSeqs[to.uin];
  header.toUin = to.uin;
  m_session.setKey(to.key);
  m_session.sendPacket(to.client, header, body, true);
}

void PlatformServer::signIn(Session& session, DWORD uin, BYTE status) {
  if (Session* earlier = sessionOf(uin); earlier && earlier != &session) {
    // The kick-off has to go out before `signOut`, which clears the key and the number the push
    // needs.
    push(*earlier, kKickOffPush, 0, testing_login::KickOffBody(u"您的帐号在别处登录！"_s));
    signOut(*earlier);
  }
  session.uin = uin;
  session.status = status;
  // With no earlier sequence number, the first keep-alive of this sign-in confirms nothing; the
  // second is the first that can confirm the pushes sent below.
  session.keepAliveSeq.reset();
  session.keepAliveAt = std::chrono::steady_clock::now();
  session.requestedSinceSignIn = false;
  report(u"signed-in %1"_s.arg(uin));
  for (const KeptPushes::Push& kept : m_kept.of(uin)) push(session, kept.code, kept.from, kept.body);
  for (const auto& area : m_areas) area->signedIn(*this, session);
}

void PlatformServer::signOut(Session& session) {
  // A session kicked off earlier is already signed out when its connection closes, so the areas
  // are not told twice.
  if (!session.signedIn()) return;
  session.status = 0;
  for (const auto& area : m_areas) area->signedOut(*this, session);
  report(u"signed-out %1"_s.arg(session.uin));
  // Cleared last, so the areas and the report still see whose session ended.
  session.uin = 0;
  session.key.clear();
}

void PlatformServer::onClosed(int client) {
  const auto it = m_sessions.find(client);
  if (it == m_sessions.end()) return;
  signOut(it->second);
  m_sessions.erase(it);
}

void PlatformServer::dropConnections() {
  m_session.dropConnections();
  m_balance.dropConnections();
}

void PlatformServer::setAccepting(bool on) {
  m_session.setAccepting(on);
  m_balance.setAccepting(on);
}

BYTE BodyReader::byte() {
  if (m_at + 1 > m_body.size()) {
    // No later read sets this back to true, so a caller can read several fields and check `ok()`
    // once at the end.
    m_ok = false;
    return 0;
  }
  return BYTE(m_body[m_at++]);
}

WORD BodyReader::word() {
  // Read in its own statement because the operands of `|` have no fixed order; 0x12 then 0x34
  // gives 0x1234.
  const WORD high = byte();
  return WORD(high << 8 | byte());
}

DWORD BodyReader::dword() {
  const DWORD high = word();
  return high << 16 | word();
}

QByteArray BodyReader::bytes(qsizetype count) {
  if (count < 0 || m_at + count > m_body.size()) {
    m_ok = false;
    return {};
  }
  const QByteArray out = m_body.mid(m_at, count);
  m_at += count;
  return out;
}

std::vector<DWORD> BodyReader::numbers() {
  // A word gives the count, then come the numbers. If the body ends early the whole list is
  // dropped, so an empty result alone does not tell a count of 0 from a failure.
  std::vector<DWORD> out(word());
  for (DWORD& n : out) n = dword();
  return m_ok ? out : std::vector<DWORD>{};
}

QByteArray BodyReader::text() {
  const qsizetype end = m_body.indexOf('\0', m_at);
  if (end < 0) {
    m_ok = false;
    return {};
  }
  const QByteArray out = m_body.mid(m_at, end - m_at);
  // Steps over the zero byte too: with `ab`, a zero and `c`, the first call returns `ab` and
  // leaves the position at 3.
  m_at = end + 1;
  return out;
}

}  // namespace platform_service
