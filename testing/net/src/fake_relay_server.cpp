/*
 * Joins two clients in a numbered room and passes content between them, on top of the fake
 * client-server server. One client applies and gets a room number, the other opens that room, both
 * are told it is open, and from then on relay packets from one go to the other. Requests arrive
 * through `handle`; a closed connection arrives through `left`, which tells the remaining member.
 * Rooms are kept after their members leave, so their byte counts can still be read.
 */
#include "testing/net/fake_relay_server.h"

#include <algorithm>
#include <map>

namespace testing_net {
namespace {

constexpr WORD kRoomCommand = 22;
constexpr WORD kApplyRoom = 4;
constexpr WORD kOpenRoom = 6;
constexpr WORD kServerPush = 7;
constexpr WORD kRelay = 8;
constexpr WORD kRelayed = 13;
constexpr WORD kRoomOpen = 0;
constexpr DWORD kNoSuchRoom = 3;

QByteArray Dword(DWORD v) {
  QByteArray out(4, '\0');
  CsPacket::WriteDwordBE(reinterpret_cast<BYTE*>(out.data()), v);
  return out;
}

QByteArray Word(WORD v) {
  QByteArray out(2, '\0');
  CsPacket::WriteWordBE(reinterpret_cast<BYTE*>(out.data()), v);
  return out;
}

// An acknowledgement: the code, an empty message and, when accepted, the room.
QByteArray Answer(DWORD code, DWORD room) {
  // A refusal is 5 bytes, an acceptance 9.
  QByteArray body = Dword(code) + QByteArray(1, '\0');
  return code == 0 ? body + Dword(room) : body;
}

// Reads past the 1-byte-length session key; false when the body is too short for `more`.
bool SkipKey(const QByteArray& body, qsizetype& at, qsizetype more) {
  // The first byte is the key's length. With 16 there, `at` becomes 17, and a caller that needs 4
  // more bytes gets true from 21 bytes on.
  if (body.isEmpty()) return false;
  at = 1 + qsizetype(BYTE(body[0]));
  return body.size() >= at + more;
}

DWORD ReadDword(const QByteArray& body, qsizetype at) {
  return CsPacket::ReadDwordBE(reinterpret_cast<const BYTE*>(body.constData()) + at);
}

}  // namespace

class FakeRelayServer::Impl {
 public:
  // One side of a room. A `client` of -1 means that nobody has taken this side yet or that its
  // connection has ended.
  struct Member {
    int client = -1;
    DWORD uin = 0;
  };
  struct Room {
    Member applicant;
    Member opener;
    qint64 relayedBytes = 0;  // the content passed on in it
  };

  explicit Impl(FakeCsServer::Transport transport) : server(transport) {
    // Requests are not stored by the inner server, so relayed content does not pile up in memory;
    // this class keeps counts instead.
    server.setRecording(false);
    server.setHandler([this](const CsRequest& request) { handle(request); });
    server.setCloseHandler([this](int client) { left(client); });
  }

  // A member's connection ended: the other member hears that the room closed.
  void left(int client) {
    // Every room is visited, since one connection may belong to several. Only TCP connections
    // report their end, so over UDP this is never called.
    for (auto& [room, members] : rooms) {
      Member* gone = members.applicant.client == client ? &members.applicant
                     : members.opener.client == client  ? &members.opener
                                                        : nullptr;
      if (!gone) continue;
      // Cleared first, so nothing more is sent to this member, and `relay` stops acknowledging
      // data meant for it.
      gone->client = -1;
      const Member& other = gone == &members.applicant ? members.opener : members.applicant;
      if (other.client >= 0) send(other, kServerPush, Dword(room) + Word(FakeRelayServer::kRoomClosed) + Word(0));
    }
  }

  void handle(const CsRequest& request) {
    if (request.header.cmd != kRoomCommand) return;
    switch (request.header.subCmd) {
      case kApplyRoom:
        apply(request);
        break;
      case kOpenRoom:
        open(request);
        break;
      case kRelay:
        relay(request);
        break;
      default:
        break;
    }
  }

  void apply(const CsRequest& request) {
    ++applies;
    // A refused application is counted but creates no room and uses up no number.
    if (applyAnswer != 0) {
      server.reply(request, Answer(applyAnswer, 0), false);
      return;
    }
    const DWORD room = nextRoom++;
    // The index operator creates the room, with its opener still absent.
    rooms[room].applicant = {request.client, request.header.fromUin};
    server.reply(request, Answer(0, room), false);
  }

  void open(const CsRequest& request) {
    // Counted before the body is checked, so a body too short to be answered counts as well.
    ++opens;
    qsizetype at = 0;
    if (!SkipKey(request.body, at, 4)) return;
    const DWORD room = ReadDword(request.body, at);
    const auto found = rooms.find(room);
    // An unknown room is refused with its own code, whatever answer the test has set.
    const DWORD code = found == rooms.end() ? kNoSuchRoom : openAnswer;
    // The opener gets its acknowledgement before the push that the room is open.
    server.reply(request, Answer(code, room), false);
    if (code != 0) return;
    // Must be stored before the push, which goes only to members with a client number.
    found->second.opener = {request.client, request.header.fromUin};
    push(room, kRoomOpen);
    if (roomObserver) roomObserver(room, found->second.applicant.uin, found->second.opener.uin);
  }

  void relay(const CsRequest& request) {
    qsizetype at = 0;
    // Eight bytes are the room (4), the content type (2) and the content length (2). With a
    // 16-byte key and 100 bytes of content the body has 125 bytes, and 125 - 17 - 8 = 100 are
    // added to the room's count.
    if (!SkipKey(request.body, at, 8)) return;
    const DWORD room = ReadDword(request.body, at);
    const auto found = rooms.find(room);
    if (found == rooms.end()) return;
    // The client number decides the direction: what the applicant sends goes to the opener,
    // anything else to the applicant.
    const Member& to =
        found->second.applicant.client == request.client ? found->second.opener : found->second.applicant;
    // With nobody on the other side the sender gets no acknowledgement and nothing is counted.
    if (to.client < 0) return;
    server.reply(request, Answer(0, room), false);
    // Room, content type and the 2-byte-length content pass on unchanged.
    send(to, kRelayed, request.body.mid(at));
    ++relayed;
    // After the room: the content type and the 2-byte content length.
    found->second.relayedBytes += std::max<qsizetype>(0, request.body.size() - at - 8);
  }

  void push(DWORD room, WORD contentType) {
    const auto found = rooms.find(room);
    // A push to an unknown room is dropped silently.
    if (found == rooms.end()) return;
    const QByteArray body = Dword(room) + Word(contentType) + Word(0);
    for (const Member* member : {&found->second.applicant, &found->second.opener})
      if (member->client >= 0) send(*member, kServerPush, body);
  }

  void send(const Member& to, WORD subCmd, const QByteArray& body) {
    CsPacket::Header header;
    header.cmd = kRoomCommand;
    header.subCmd = subCmd;
    // One counter numbers the pushes to all rooms and members.
    header.seq = ++pushSeq;
    header.toUin = to.uin;
    server.sendPacket(to.client, header, body, false);
  }

  // Declared first and so destroyed last, when `rooms` is already gone. That works because the
  // server's destructor clears its close handler before it drops connections, so `left` is not
  // called then.
  FakeCsServer server;
  std::map<DWORD, Room> rooms;
  DWORD nextRoom = kFirstRoom;
  DWORD applyAnswer = 0;
  DWORD openAnswer = 0;
  DWORD pushSeq = 0;
  int applies = 0;
  int opens = 0;
  int relayed = 0;
  std::function<void(DWORD, DWORD, DWORD)> roomObserver;
};

FakeRelayServer::FakeRelayServer(FakeCsServer::Transport transport) : m_impl(std::make_unique<Impl>(transport)) {}
FakeRelayServer::~FakeRelayServer() = default;

bool FakeRelayServer::listen() { return m_impl->server.listen(); }
WORD FakeRelayServer::port() const { return m_impl->server.port(); }
void FakeRelayServer::setApplyAnswer(DWORD code) { m_impl->applyAnswer = code; }
void FakeRelayServer::setOpenAnswer(DWORD code) { m_impl->openAnswer = code; }
void FakeRelayServer::pushToRoom(DWORD room, WORD contentType) { m_impl->push(room, contentType); }
void FakeRelayServer::dropConnections() { m_impl->server.dropConnections(); }
int FakeRelayServer::applies() const { return m_impl->applies; }
int FakeRelayServer::opens() const { return m_impl->opens; }
int FakeRelayServer::relayed() const { return m_impl->relayed; }
qint64 FakeRelayServer::relayedBytes(DWORD room) const {
  const auto found = m_impl->rooms.find(room);
  // An unknown room counts as 0 bytes, the same as a room that has relayed nothing.
  return found == m_impl->rooms.end() ? 0 : found->second.relayedBytes;
}
void FakeRelayServer::setRoomObserver(std::function<void(DWORD, DWORD, DWORD)> observer) {
  m_impl->roomObserver = std::move(observer);
}

}  // namespace testing_net
