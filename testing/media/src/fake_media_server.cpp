/*
 * Plays the media server on top of a FakeCsServer that listen() creates and stopListening()
 * destroys. Each packet arrives in handle(), which picks login, relay or keep-alive by its command
 * and sub-command. An accepted login enters the connection in m_members, and that map decides who
 * receives relayed data and where the test's own pushes go. Entries leave it when their connection
 * closes, so a client must log in again after reconnecting. Tickets, refusals and counters belong
 * to this object and outlast a stop and restart.
 */
#include "testing/media/fake_media_server.h"

#include <cstdint>

#include "network/xxtea.h"
#include "testing/login/fake_login_service.h"
#include "testing/login/reply_writer.h"

namespace testing_media {
namespace {

constexpr WORD kMediaCommand = 0x3300;
constexpr WORD kLogin = 1;
constexpr WORD kSend = 2;
constexpr WORD kPush = 3;
constexpr WORD kVideoLogin = 0xA001;
constexpr WORD kVideoSend = 0xA002;
constexpr WORD kVideoPush = 0xA003;
// Compared with the header's command, unlike the values above it, which are sub-commands of
// kMediaCommand.
constexpr WORD kKeepAlive = 5;
// Room, sub-room, ticket length and the application type around the ticket.
constexpr qsizetype kLoginFixedBytes = 4 + 4 + 1 + 1 + 2;

// Deciphers a copy in place, so the request's raw body stays as it arrived.
QByteArray Decipher(const QByteArray& raw, const QByteArray& key) {
  QByteArray body = raw;
  Xxtea::DecryptBytes(reinterpret_cast<std::uint8_t*>(body.data()), std::size_t(body.size()),
                      reinterpret_cast<const std::uint8_t*>(key.constData()));
  return body;
}

// Does no bounds check: the caller makes sure that four bytes follow `at`.
DWORD ReadDword(const QByteArray& body, qsizetype at) {
  return CsPacket::ReadDwordBE(reinterpret_cast<const BYTE*>(body.constData()) + at);
}

QByteArray LoginReply(DWORD code) {
  QByteArray body;
  testing_login::PutDword(body, code);
  testing_login::PutText(body, code ? QStringLiteral("refused") : QString());
  return body;
}

}  // namespace

FakeMediaServer::FakeMediaServer(QByteArray keyText) : m_keyText(std::move(keyText)) {}
FakeMediaServer::~FakeMediaServer() = default;

// The handlers are set before the socket listens, so no packet or close can come in without them.
bool FakeMediaServer::listen() {
  m_server = std::make_unique<testing_net::FakeCsServer>(testing_net::FakeCsServer::Transport::Tcp);
  m_server->setHandler([this](const testing_net::CsRequest& request) { handle(request); });
  m_server->setCloseHandler([this](int client) { m_members.erase(client); });
  return m_server->listen();
}

WORD FakeMediaServer::port() const { return m_server ? m_server->port() : 0; }

// Adds up across restarts: two connections before a stop and one after it give 3.
int FakeMediaServer::connections() const { return m_pastConnections + (m_server ? m_server->connections() : 0); }

// Replies in arrival order with an empty, unenciphered body. The mode stays as it is, so under
// Hold later keep-alives are kept again.
void FakeMediaServer::releaseKeepAlives() {
  if (!m_server) return;
  for (const testing_net::CsRequest& request : m_heldKeepAlives) m_server->reply(request, {}, false);
  m_heldKeepAlives.clear();
}

void FakeMediaServer::closeConnections() {
  if (m_server) m_server->dropConnections();
  m_members.clear();
}

void FakeMediaServer::stopListening() {
  if (!m_server) return;
  m_server->dropConnections();
  // Taken before the reset, because the count goes away with the server.
  m_pastConnections += m_server->connections();
  m_server.reset();
  m_members.clear();
  // Held requests name clients of the server just destroyed and could not be answered by the next
  // one.
  m_heldKeepAlives.clear();
}

void FakeMediaServer::pushGarbage(DWORD uin, const QByteArray& body) {
  // The speaker is uin + 1, so the push does not look like the client's own voice; a Uin that is
  // not logged in gets nothing.
  if (const auto client = clientOf(uin)) sendPush(*client, uin + 1, body, kPush);
}

// Writes the room, sub-room, a byte of 1, two zero DWORDs, then the data behind its length. The
// length is a WORD, so data may hold at most 65535 bytes.
void FakeMediaServer::pushOwnUin(DWORD uin, const QByteArray& data) {
  const auto client = clientOf(uin);
  if (!client) return;
  const Member& member = m_members[*client];
  QByteArray body;
  testing_login::PutDword(body, member.room);
  testing_login::PutDword(body, member.subRoom);
  body.append(char(1));
  testing_login::PutDword(body, 0);
  testing_login::PutDword(body, 0);
  testing_login::PutWord(body, WORD(data.size()));
  body.append(data);
  sendPush(*client, uin, body, kPush);
}

void FakeMediaServer::handle(const testing_net::CsRequest& request) {
  if (request.header.cmd == kKeepAlive) return keepAlive(request);
  if (request.header.cmd != kMediaCommand) return;
  if (request.header.subCmd == kLogin || request.header.subCmd == kVideoLogin) return login(request);
  if (request.header.subCmd == kSend || request.header.subCmd == kVideoSend) return relay(request);
}

void FakeMediaServer::login(const testing_net::CsRequest& request) {
  const QByteArray key = testing_login::FakeLoginService::BodyKey(request.header.toUin, m_keyText);
  const QByteArray body = Decipher(request.rawBody, key);
  m_lastLoginBody = body;
  DWORD code = m_refusal;
  Member member{request.header.fromUin, 0, 0, request.header.subCmd == kVideoLogin};
  // A body too short to parse gets code 2 even while refuseLogins is in force; otherwise the
  // forced code wins over the ticket's code 3.
  if (body.size() < kLoginFixedBytes) {
    code = 2;
  } else {
    member.room = ReadDword(body, 0);
    member.subRoom = ReadDword(body, 4);
    // The cast keeps lengths above 127 from turning negative where char is signed.
    const qsizetype ticketLength = BYTE(body[8]);
    const qsizetype end = body.indexOf('\0', 9);
    const auto expected = m_tickets.find(member.uin);
    // For the ticket "abc" the length byte is 3, the zero byte must be at 9 + 3 = 12, and two more
    // bytes must follow, so the body needs at least 15. A missing zero byte gives -1, which never
    // matches.
    const bool ticketOk = end == 9 + ticketLength && expected != m_tickets.end() &&
                          body.mid(9, ticketLength) == expected->second && body.size() >= end + 3;
    if (!code && !ticketOk) code = 3;
  }
  if (code) {
    ++m_refused;
  } else {
    ++m_logins;
    m_members[request.client] = member;
  }
  // The reply is enciphered with the server's current key, so this login's key has to be set
  // first.
  m_server->setKey(key);
  m_server->reply(request, LoginReply(code), true);
  if (m_loginObserver) m_loginObserver(member.uin, member.room, member.subRoom, code, member.video);
}

void FakeMediaServer::relay(const testing_net::CsRequest& request) {
  const bool video = request.header.subCmd == kVideoSend;
  (video ? m_pieces : m_chunks).push_back(request.body);
  const auto speaker = m_members.find(request.client);
  if (speaker == m_members.end() || speaker->second.video != video) return;
  for (const auto& [client, member] : m_members)
    if (client != request.client && member.video == video && member.room == speaker->second.room &&
        member.subRoom == speaker->second.subRoom)
      sendPush(client, speaker->second.uin, request.body, video ? kVideoPush : kPush);
}

void FakeMediaServer::keepAlive(const testing_net::CsRequest& request) {
  // Counts dropped and held keep-alives too.
  ++m_keepAlives;
  if (m_keepAliveMode == KeepAliveReplies::Answer)
    m_server->reply(request, {}, false);
  else if (m_keepAliveMode == KeepAliveReplies::Hold)
    m_heldKeepAlives.push_back(request);
}

void FakeMediaServer::sendPush(int client, DWORD speaker, const QByteArray& body, WORD subCommand) {
  CsPacket::Header header;
  header.cmd = kMediaCommand;
  header.subCmd = subCommand;
  // One sequence runs across all clients, starting at 1, so two receivers of the same chunk see
  // different numbers.
  header.seq = ++m_pushSeq;
  header.fromUin = speaker;
  m_server->sendPacket(client, header, body, false);
}

// With several connections under one Uin, say audio and video, the one with the lowest client
// number is returned.
std::optional<int> FakeMediaServer::clientOf(DWORD uin) const {
  for (const auto& [client, member] : m_members)
    if (member.uin == uin) return client;
  return std::nullopt;
}

}  // namespace testing_media
