// The local platform service between clients signed in at once: one-to-one messages reach
// the receiver (or wait for its sign-in), a discussion's message reaches the other members
// and never its sender, a user signing in is announced to the others, peer connection
// handshakes go on to their addressee, a lesson in a lecture room reaches the members, and a
// gift is charged and heard of by the group.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <QTcpSocket>

#include "contacts_area.h"
#include "discussions_area.h"
#include "gifts_area.h"
#include "groups_area.h"
#include "handshake_area.h"
#include "lecture_area.h"
#include "login_area.h"
#include "messages_area.h"
#include "network/cs_packet_header.h"
#include "network/xxtea.h"
#include "platform_data.h"
#include "platform_server.h"
#include "shared/misc_util.h"
#include "testing/event_loop.h"
#include "testing/login/fake_login_service.h"
#include "testing/login/fake_long_cnn_service.h"
#include "testing/login/fake_message_service.h"
#include "testing/login/reply_writer.h"
#include "testing/media/fake_media_server.h"
#include "testing/net/fake_cs_server.h"

using namespace Qt::StringLiterals;

namespace platform_service {
namespace {

constexpr DWORD kAlice = 10001;
constexpr DWORD kBob = 10002;
constexpr DWORD kCarol = 10003;
constexpr DWORD kTeaBreak = 70001;
constexpr DWORD kKeyOffsets = 0x01020304;
constexpr WORD kPush = testing_net::FakeCsServer::kPushCommand;
constexpr WORD kBuddyMessage = 9;
constexpr WORD kKeepAlive = 5;
constexpr WORD kDiscussCommand = 19;
constexpr WORD kDiscussMessageSub = 5;
constexpr WORD kStatusPush = 0xFF01;
constexpr WORD kInfoCommand = 17;
constexpr WORD kVerificationSub = 5;
constexpr WORD kSetVerificationSub = 11;
constexpr WORD kConversationPush = 0xFF06;

struct Packet {
  CsPacket::Header header;
  QByteArray body;  // as it arrived
};

QByteArray decipher(QByteArray body, const QByteArray& key) {
  Xxtea::DecryptBytes(reinterpret_cast<std::uint8_t*>(body.data()), std::size_t(body.size()),
                      reinterpret_cast<const std::uint8_t*>(key.constData()));
  return body;
}

// The zero-ended text at `at`; `at` moves past it.
QByteArray textAt(const QByteArray& body, qsizetype& at) {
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

  // Waits until a push of `code` arrived.
  [[nodiscard]] bool waitForPush(WORD code) {
    return testing_support::runUntil([&] { return !pushes(code).empty(); });
  }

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

class RelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QString error;
    std::optional<PlatformData> data = LoadPlatformData(QStringLiteral(ZV_DEMO_PLATFORM), &error);
    ASSERT_TRUE(data) << error.toStdString();
    m_server.emplace(std::move(*data), MiscUtil::DefaultKeyText());
    m_server->addArea(std::make_unique<LoginArea>());
    m_server->addArea(std::make_unique<ContactsArea>());
    m_server->addArea(std::make_unique<MessagesArea>());
    ASSERT_TRUE(m_media.listen());
    auto lectures = std::make_unique<LectureArea>(m_media);
    m_server->addArea(std::make_unique<GroupsArea>(*lectures));
    m_server->addArea(std::move(lectures));
    m_server->addArea(std::make_unique<DiscussionsArea>());
    m_server->addArea(std::make_unique<HandshakeArea>());
    auto gifts = std::make_unique<GiftsArea>(m_server->data());
    ASSERT_TRUE(gifts->listen());
    m_gifts = gifts.get();
    m_server->addArea(std::move(gifts));
    ASSERT_TRUE(m_server->listen(0, 0));
  }

  testing_media::FakeMediaServer m_media;
  std::optional<PlatformServer> m_server;
  GiftsArea* m_gifts = nullptr;
  RawClient m_alice;
  RawClient m_bob;
};

QByteArray buddyRequest(const QByteArray& message) {
  QByteArray body(1, '\0');
  testing_login::PutWord(body, WORD(message.size()));
  return body + message;
}

QByteArray discussionRequest(const QByteArray& piece) {
  QByteArray body;
  testing_login::PutWord(body, WORD(piece.size()));
  return body + piece;
}

TEST_F(RelayTest, BuddyMessagesGoBothWaysAndWaitForAReceiverNotSignedIn) {
  ASSERT_TRUE(m_alice.signIn(m_server->sessionPort(), u"alice"_s, u"alice123"_s));
  ASSERT_TRUE(m_bob.signIn(m_server->sessionPort(), u"bob"_s, u"bob123"_s));
  // Alice signed in first: she hears of Bob.
  ASSERT_TRUE(m_alice.waitForPush(kStatusPush));

  const QByteArray hello = testing_login::FakeMessageService::TextMessage(u"Buy at the open? 买入"_s, 1700000000, 7);
  const QByteArray reply = testing_login::FakeMessageService::TextMessage(u"Yes"_s, 1700000001, 8);
  m_alice.send(kBuddyMessage, 0, kBob, buddyRequest(hello));
  ASSERT_TRUE(m_bob.waitForPush(kBuddyMessage));
  m_bob.send(kBuddyMessage, 0, kAlice, buddyRequest(reply));
  ASSERT_TRUE(m_alice.waitForPush(kBuddyMessage));
  for (auto [client, from, message] : {std::tuple{&m_bob, kAlice, hello}, std::tuple{&m_alice, kBob, reply}}) {
    const std::vector<Packet> got = client->pushes(kBuddyMessage);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].header.fromUin, from);
    EXPECT_EQ(got[0].body, testing_login::FakeMessageService::BuddyMessagePush(message));
  }
  EXPECT_EQ(m_alice.answer(kBuddyMessage)->left(4), QByteArray(4, '\0'));

  // Carol is not signed in: hers waits, and comes when she signs in.
  m_alice.send(kBuddyMessage, 0, kCarol, buddyRequest(hello));
  ASSERT_TRUE(m_alice.answer(kBuddyMessage));
  RawClient carol;
  ASSERT_TRUE(carol.signIn(m_server->sessionPort(), u"carol"_s, u"carol123"_s));
  ASSERT_TRUE(carol.waitForPush(kBuddyMessage));
  EXPECT_EQ(carol.pushes(kBuddyMessage)[0].body, testing_login::FakeMessageService::BuddyMessagePush(hello));
}

TEST_F(RelayTest, DiscussionMessageReachesTheOtherMembersOnly) {
  ASSERT_TRUE(m_alice.signIn(m_server->sessionPort(), u"alice"_s, u"alice123"_s));
  ASSERT_TRUE(m_bob.signIn(m_server->sessionPort(), u"bob"_s, u"bob123"_s));
  const QByteArray piece =
      MessagesArea::SinglePiece(testing_login::FakeMessageService::TextMessage(u"Tea at three"_s, 1700000000, 9), 9);
  m_alice.send(kDiscussCommand, kDiscussMessageSub, kTeaBreak, discussionRequest(piece));
  ASSERT_TRUE(m_bob.waitForPush(kConversationPush));
  const Packet got = m_bob.pushes(kConversationPush)[0];
  EXPECT_EQ(got.header.fromUin, kTeaBreak);
  EXPECT_TRUE(got.body.endsWith(piece));
  constexpr qsizetype kSenderAt = 9;  // room, kind, information sequence
  EXPECT_EQ(got.body.mid(kSenderAt, 4), QByteArray::fromHex("00002711"));
  // The sender is answered, and not sent her own message back.
  const std::optional<QByteArray> answered = m_alice.answer(kDiscussCommand);
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->left(4), QByteArray(4, '\0'));
  ASSERT_TRUE(m_alice.catchUp());
  EXPECT_TRUE(m_alice.pushes(kConversationPush).empty());
}

TEST_F(RelayTest, HandshakeStepsGoOnToTheAddresseeWhoIsSignedIn) {
  constexpr WORD kLongCnn = testing_login::FakeLongCnnService::kCommand;
  ASSERT_TRUE(m_alice.signIn(m_server->sessionPort(), u"alice"_s, u"alice123"_s));
  ASSERT_TRUE(m_bob.signIn(m_server->sessionPort(), u"bob"_s, u"bob123"_s));
  const QByteArray request = QByteArray::fromHex("0001020304");
  // The version bytes go on: the addressee reads the sender's protocol version from them.
  m_alice.setVersion(3, 7);
  m_alice.send(kLongCnn, 1, kBob, request);
  ASSERT_TRUE(m_bob.waitForPush(0xff11));
  const Packet pushed = m_bob.pushes(0xff11)[0];
  EXPECT_EQ(pushed.header.fromUin, kAlice);
  EXPECT_EQ(pushed.header.toUin, kBob);
  EXPECT_EQ(pushed.header.mainVer, 3);
  EXPECT_EQ(pushed.header.subVer, 7);
  EXPECT_EQ(pushed.body, request);
  EXPECT_EQ(m_alice.answer(kLongCnn).value_or("none").left(4), QByteArray::fromHex("00000000"));

  // Bob's reply goes back as 0xff12; a step to a user not signed in is refused with 1.
  m_bob.send(kLongCnn, 2, kAlice, request);
  ASSERT_TRUE(m_alice.waitForPush(0xff12));
  EXPECT_EQ(m_alice.pushes(0xff12)[0].header.fromUin, kBob);
  m_alice.send(kLongCnn, 1, kCarol, request);
  EXPECT_EQ(m_alice.answer(kLongCnn).value_or("none").left(4), QByteArray::fromHex("00000001"));
}

// Lecture room requests: a body starting with the room, then the rest in wire order.
QByteArray roomBody(DWORD room, const QByteArray& rest = {}) {
  QByteArray body;
  testing_login::PutDword(body, room);
  return body + rest;
}

QByteArray text(const QString& value) {
  QByteArray out;
  testing_login::PutText(out, value);
  return out;
}

DWORD dwordAt(const QByteArray& body, qsizetype at) {
  return at + 4 <= body.size() ? CsPacket::ReadDwordBE(reinterpret_cast<const BYTE*>(body.constData()) + at) : 0;
}

constexpr DWORD kGroup = 50001;
constexpr DWORD kLectureRoom = 1;
constexpr qsizetype kTeachingFlagAt = 5 + 1 + 2 + 6;  // result, empty board, mode, status, words

// A request of the demo group's (command 18) and its answer.
QByteArray ask(RawClient& client, WORD sub, const QByteArray& body) {
  constexpr WORD kGroupCommand = 18;
  client.send(kGroupCommand, sub, kGroup, body);
  return client.answer(kGroupCommand).value_or("none");
}

TEST_F(RelayTest, ALessonInALectureRoomIsToldToTheOtherMembersAndNamesTheMediaServer) {
  const QByteArray lectureRoom = roomBody(kLectureRoom, text(u"Lecture room"_s));
  const QByteArray ok = QByteArray(4, '\0') + '\0';  // code 0, no message
  ASSERT_TRUE(m_alice.signIn(m_server->sessionPort(), u"alice"_s, u"alice123"_s));
  ASSERT_TRUE(m_bob.signIn(m_server->sessionPort(), u"bob"_s, u"bob123"_s));

  // A lesson starts only in the teacher's own room.
  const QByteArray start = roomBody(kLectureRoom, text(u"Charts"_s) + QByteArray(5, '\0'));
  EXPECT_EQ(dwordAt(ask(m_alice, 36, start), 0), 1u);
  EXPECT_EQ(ask(m_alice, 34, roomBody(kLectureRoom, text({}))), ok);
  ASSERT_TRUE(m_bob.waitForPush(0xFF38));
  EXPECT_EQ(m_bob.pushes(0xFF38)[0].body, lectureRoom + roomBody(0, text(u"Morning Market"_s)) + roomBody(kAlice));
  // The group's information says where she is now.
  const QByteArray info = ask(m_bob, 8, {});
  constexpr qsizetype kMemberBytes = 16;  // Uin, flag, lesson status, room; Alice's first
  EXPECT_EQ(dwordAt(info, info.size() - 3 * kMemberBytes), kAlice);
  EXPECT_EQ(dwordAt(info, info.size() - 3 * kMemberBytes + 12), kLectureRoom);

  // The start names the media server for voice (7) and video (8) on 127.0.0.1.
  QByteArray servers = ok;
  testing_login::PutWord(servers, 2);
  for (const char type : {char(7), char(8)}) {
    servers += QByteArray(1, type) + '\0';
    testing_login::PutDword(servers, 0x7F000001);
    testing_login::PutWord(servers, m_media.port());
  }
  EXPECT_EQ(ask(m_alice, 36, start), servers);
  ASSERT_TRUE(m_bob.waitForPush(0xFF34));
  EXPECT_EQ(m_bob.pushes(0xFF34)[0].body, lectureRoom + roomBody(kAlice, text(u"Charts"_s)));

  // Bob joins from the room only, and raises his hand; he may not start a lesson of his own.
  const QByteArray join = roomBody(kLectureRoom, QByteArray(5, '\0'));
  EXPECT_EQ(dwordAt(ask(m_bob, 38, join), 0), 1u);
  EXPECT_EQ(ask(m_bob, 34, roomBody(kLectureRoom, text({}))), ok);
  EXPECT_EQ(dwordAt(ask(m_bob, 36, start), 0), 1u);
  EXPECT_EQ(ask(m_bob, 38, join), servers);
  ASSERT_TRUE(m_alice.waitForPush(0xFF35));
  EXPECT_EQ(m_alice.pushes(0xFF35)[0].body, lectureRoom + roomBody(kBob));
  EXPECT_EQ(ask(m_bob, 37, roomBody(kLectureRoom, QByteArray(1, 1) + text(u"Why?"_s))), ok);
  ASSERT_TRUE(m_alice.waitForPush(0xFF36));
  EXPECT_EQ(m_alice.pushes(0xFF36)[0].body, lectureRoom + QByteArray(1, 1) + roomBody(kBob, text(u"Why?"_s)));

  // The room's lesson: Alice teaches (owner, speaking), Bob listens with his hand up.
  const QByteArray lesson = ask(m_bob, 51, roomBody(kLectureRoom));
  QByteArray expected = ok + text(u"Charts"_s) + QByteArray(2, '\0');  // chairman mode, free microphone
  for (WORD value : {0, 50, 0}) testing_login::PutWord(expected, value);
  expected += QByteArray(1, 1);
  testing_login::PutDword(expected, kAlice);
  for (WORD value : {0, 0}) testing_login::PutWord(expected, value);  // no order, speaker time
  expected += '\0';
  for (WORD value : {394, 248, 2}) testing_login::PutWord(expected, value);
  for (DWORD value : {kAlice, 2u, 2u, kBob, 0u, 5u}) testing_login::PutDword(expected, value);
  EXPECT_EQ(lesson, expected);

  // Only the teacher ends it; then the room has no lesson.
  EXPECT_EQ(dwordAt(ask(m_bob, 50, roomBody(kLectureRoom, text({}))), 0), 1u);
  EXPECT_EQ(ask(m_alice, 50, roomBody(kLectureRoom, text(u"Done"_s))), ok);
  ASSERT_TRUE(m_bob.waitForPush(0xFF3B));
  EXPECT_EQ(m_bob.pushes(0xFF3B)[0].body, roomBody(kAlice) + lectureRoom + text(u"Done"_s));
  EXPECT_EQ(ask(m_bob, 51, roomBody(kLectureRoom)).at(kTeachingFlagAt), 0);
}

TEST_F(RelayTest, TheTeacherSigningOffEndsTheLessonForTheOthers) {
  const QByteArray enter = roomBody(kLectureRoom, text({}));
  ASSERT_TRUE(m_bob.signIn(m_server->sessionPort(), u"bob"_s, u"bob123"_s));
  ASSERT_EQ(dwordAt(ask(m_bob, 34, enter), 0), 0u);
  {
    RawClient alice;
    ASSERT_TRUE(alice.signIn(m_server->sessionPort(), u"alice"_s, u"alice123"_s));
    ASSERT_EQ(dwordAt(ask(alice, 34, enter), 0), 0u);
    ASSERT_EQ(dwordAt(ask(alice, 36, roomBody(kLectureRoom, text({}) + QByteArray(5, '\0'))), 0), 0u);
    ASSERT_EQ(dwordAt(ask(m_bob, 38, roomBody(kLectureRoom, QByteArray(5, '\0'))), 0), 0u);
  }
  ASSERT_TRUE(m_bob.waitForPush(0xFF3B));
  EXPECT_EQ(dwordAt(m_bob.pushes(0xFF3B)[0].body, 0), kAlice);
  EXPECT_EQ(ask(m_bob, 51, roomBody(kLectureRoom)).at(kTeachingFlagAt), 0);
}

constexpr WORD kGiftCommand = 0x5100;
constexpr WORD kPresentGift = 0x5101;
constexpr WORD kGiftCatalogue = 0x5103;
constexpr WORD kGiftBalance = 0x5104;
constexpr WORD kGiftPage = 0x5105;
constexpr WORD kGiftPush = 0xFF49;
constexpr DWORD kMorningMarket = 50001;

QByteArray presentRequest(DWORD group, DWORD gift, WORD count) {
  QByteArray body;
  testing_login::PutDword(body, group);
  testing_login::PutDword(body, 0);  // room
  testing_login::PutDword(body, gift);
  testing_login::PutWord(body, count);
  return body;
}

// The balance the service answers, after its empty message.
DWORD balanceOf(const QByteArray& reply) { return dwordAt(reply, 5); }

// A gift is charged to its sender and every signed-in member of the group hears of it; a
// gift outside the catalogue, to someone outside the group, of no count or above the balance
// is refused and charges nothing.
TEST_F(RelayTest, AGiftIsChargedAndHeardByTheGroupsMembers) {
  ASSERT_TRUE(m_alice.signIn(m_server->sessionPort(), u"alice"_s, u"alice123"_s));
  ASSERT_TRUE(m_bob.signIn(m_server->sessionPort(), u"bob"_s, u"bob123"_s));
  m_alice.send(kGiftCommand, kPresentGift, kBob, presentRequest(kMorningMarket, 1, 3));
  const std::optional<QByteArray> sent = m_alice.answer(kGiftCommand);
  ASSERT_TRUE(sent);
  EXPECT_EQ(dwordAt(*sent, 0), 0u);
  EXPECT_EQ(balanceOf(*sent), 500u - 3 * 10);
  for (RawClient* member : {&m_alice, &m_bob}) {
    ASSERT_TRUE(member->waitForPush(kGiftPush));
    const Packet notice = member->pushes(kGiftPush).front();
    EXPECT_EQ(notice.header.fromUin, kMorningMarket);
    QByteArray expected;
    testing_login::PutDword(expected, kAlice);
    testing_login::PutDword(expected, 0);
    expected.append('\0');
    testing_login::PutDword(expected, kBob);
    testing_login::PutDword(expected, 1);
    testing_login::PutWord(expected, 3);
    EXPECT_EQ(notice.body.left(expected.size()), expected);
  }

  struct Refused {
    DWORD to;
    DWORD group;
    DWORD gift;
    WORD count;
  };
  const Refused refused[] = {
      {kBob, kMorningMarket, 9, 1},   // not in the catalogue
      {99999, kMorningMarket, 1, 1},  // not a member
      {kBob, 12345, 1, 1},            // no such group
      {kBob, kMorningMarket, 1, 0},   // no count
      {kBob, kMorningMarket, 2, 4},   // 480 above the 470 left
  };
  for (const Refused& r : refused) {
    m_alice.send(kGiftCommand, kPresentGift, r.to, presentRequest(r.group, r.gift, r.count));
    const std::optional<QByteArray> answer = m_alice.answer(kGiftCommand);
    ASSERT_TRUE(answer);
    EXPECT_NE(dwordAt(*answer, 0), 0u) << r.to << " " << r.group << " " << r.gift << " " << r.count;
  }
  m_alice.send(kGiftCommand, kGiftBalance, 0, {});
  const std::optional<QByteArray> balance = m_alice.answer(kGiftCommand);
  ASSERT_TRUE(balance);
  EXPECT_EQ(balanceOf(*balance), 470u);
}

// The gift box address is the page the service serves, whose links name each gift of the
// catalogue in the form the client reads: "<page>/gift#id=<id>&pri=<price>".
TEST_F(RelayTest, TheGiftPageAddressAndItsLinks) {
  ASSERT_TRUE(m_alice.signIn(m_server->sessionPort(), u"alice"_s, u"alice123"_s));
  QByteArray request(1, char(1));
  request.append("ticket");
  request.append('\0');
  testing_login::PutDword(request, 0);
  m_alice.send(kGiftCommand, kGiftPage, 0, request);
  const std::optional<QByteArray> answer = m_alice.answer(kGiftCommand);
  ASSERT_TRUE(answer);
  const QString page = m_gifts->pageAddress(1, 0);
  EXPECT_EQ(answer->mid(5), page.toUtf8() + '\0');
  const QString html = QString::fromUtf8(m_gifts->giftBoxHtml());
  EXPECT_TRUE(html.contains(u"href=\"%1/gift#id=1&amp;pri=10\""_s.arg(page))) << html.toStdString();
  EXPECT_TRUE(html.contains(u"href=\"%1/gift#id=2&amp;pri=120\""_s.arg(page))) << html.toStdString();
}

// A client holding another catalogue version is told to fetch the catalogue file, which names
// every gift with its picture's address; one holding the current version is not.
TEST_F(RelayTest, TheCatalogueIsFetchedByAClientHoldingAnotherVersion) {
  ASSERT_TRUE(m_alice.signIn(m_server->sessionPort(), u"alice"_s, u"alice123"_s));
  const QString page = m_gifts->pageAddress(1, 0);
  const QString origin = page.left(page.indexOf(u"/giftbox"_s));
  for (const auto& [held, fetch] : {std::pair{DWORD(0), char(1)}, std::pair{DWORD(1), char(0)}}) {
    QByteArray request;
    testing_login::PutDword(request, held);
    m_alice.send(kGiftCommand, kGiftCatalogue, 0, request);
    const std::optional<QByteArray> answer = m_alice.answer(kGiftCommand);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->at(5), fetch) << held;
    EXPECT_EQ(dwordAt(*answer, 6), 1u);
    EXPECT_EQ(answer->mid(10), (origin + u"/GiftConfig.xml"_s).toUtf8() + '\0');
  }
  const QString xml = QString::fromUtf8(m_gifts->catalogueXml());
  EXPECT_TRUE(xml.contains(u"<gift id=\"1\" ver=\"1\" name=\"Rose\" url=\"%1/gifts/1.png\"/>"_s.arg(origin)))
      << xml.toStdString();
  EXPECT_TRUE(xml.contains(u"name=\"Golden bull\""_s)) << xml.toStdString();
}

// A user's verification kind is kept for the run of the service and told to whoever asks;
// an unknown kind is refused and changes nothing.
TEST_F(RelayTest, TheVerificationKindSetByAUserIsToldToOthers) {
  ASSERT_TRUE(m_alice.signIn(m_server->sessionPort(), u"alice"_s, u"alice123"_s));
  ASSERT_TRUE(m_bob.signIn(m_server->sessionPort(), u"bob"_s, u"bob123"_s));
  const auto kindOf = [&](DWORD uin) -> int {
    m_bob.send(kInfoCommand, kVerificationSub, uin, {});
    const std::optional<QByteArray> reply = m_bob.answer(kInfoCommand);
    if (!reply || reply->size() < 6 || reply->left(4) != QByteArray(4, '\0')) return -1;
    return BYTE(reply->at(5));  // after the code and the empty message
  };
  const auto set = [&](BYTE kind) {
    m_alice.send(kInfoCommand, kSetVerificationSub, 0, QByteArray(1, char(kind)) + QByteArray(2, '\0'));
    const std::optional<QByteArray> reply = m_alice.answer(kInfoCommand);
    return reply && reply->left(4) == QByteArray(4, '\0');
  };
  EXPECT_EQ(kindOf(kAlice), 1) << "every user verifies requests until told otherwise";
  EXPECT_TRUE(set(2));
  EXPECT_EQ(kindOf(kAlice), 2);
  EXPECT_FALSE(set(4));
  EXPECT_EQ(kindOf(kAlice), 2);
  EXPECT_EQ(kindOf(kCarol), 1);
}

}  // namespace
}  // namespace platform_service
