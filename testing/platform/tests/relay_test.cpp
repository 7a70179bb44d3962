// The local platform service between clients signed in at once: one-to-one messages reach
// the receiver (or wait for its sign-in), a discussion's message reaches the other members
// and never its sender, a user signing in is announced to the others, peer connection
// handshakes go on to their addressee, a lesson in a lecture room reaches the members, and a
// gift is charged and heard of by the group.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <QDate>

#include "contacts_area.h"
#include "demo_service.h"
#include "direct_blocker.h"
#include "discussions_area.h"
#include "finder_area.h"
#include "gifts_area.h"
#include "groups_area.h"
#include "handshake_area.h"
#include "lecture_area.h"
#include "login_area.h"
#include "messages_area.h"
#include "network/cs_packet_header.h"
#include "platform_data.h"
#include "platform_server.h"
#include "raw_client.h"
#include "relations_area.h"
#include "service_numbers.h"
#include "shared/misc_util.h"
#include "testing/login/fake_long_cnn_service.h"
#include "testing/login/fake_message_service.h"
#include "testing/login/fake_presence_service.h"
#include "testing/login/reply_writer.h"
#include "testing/media/fake_media_server.h"

using namespace Qt::StringLiterals;

namespace platform_service {
namespace {

constexpr DWORD kDave = 10004;
constexpr DWORD kTeaBreak = 70001;
constexpr WORD kBuddyMessage = 9;
constexpr WORD kDiscussCommand = 19;
constexpr WORD kDiscussMessageSub = 5;
constexpr WORD kStatusPush = 0xFF01;
constexpr WORD kVerificationSub = 5;
constexpr WORD kSetVerificationSub = 11;
constexpr WORD kConversationPush = 0xFF06;
constexpr WORD kRelationCommand = 11;
constexpr WORD kAddSub = 0;
constexpr WORD kAnswerSub = 1;
constexpr WORD kExactSearchSub = 4;
constexpr WORD kBuddyNotice = 0xFF05;

using testclient::kAlice;
using testclient::kBob;
using testclient::kCarol;
using testclient::kMorningMarket;
using testclient::Packet;
using testclient::RawClient;

class RelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testclient::StartDemoService(m_server);
    ASSERT_TRUE(m_server);
    auto contacts = std::make_unique<ContactsArea>();
    m_server->addArea(std::make_unique<RelationsArea>(*contacts));
    m_server->addArea(std::move(contacts));
    m_server->addArea(std::make_unique<FinderArea>());
    ASSERT_TRUE(m_media.listen());
    auto lectures = std::make_unique<LectureArea>(m_media);
    m_server->addArea(std::make_unique<MessagesArea>(*lectures));
    m_server->addArea(std::make_unique<GroupsArea>(*lectures));
    m_server->addArea(std::move(lectures));
    m_server->addArea(std::make_unique<DiscussionsArea>());
    ASSERT_TRUE(m_firewall.open());
    m_server->addArea(std::make_unique<HandshakeArea>(m_firewall));
    auto gifts = std::make_unique<GiftsArea>(m_server->data());
    ASSERT_TRUE(gifts->listen());
    m_gifts = gifts.get();
    m_server->addArea(std::move(gifts));
    ASSERT_TRUE(m_server->listen(0, 0));
  }

  testing_media::FakeMediaServer m_media;
  DirectBlocker m_firewall;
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

// A message push is kept until the receiver's keep-alive shows that his client read past it:
// pushes written before the answer to one keep-alive count as had when the next one comes. What
// is still kept when his connection breaks comes again, in order, when he signs in again, and
// the push numbers go on from those of the connection before.
TEST_F(RelayTest, BuddyMessagesAreKeptUntilTheReceiversNextKeepAlive) {
  ASSERT_TRUE(m_alice.signIn(m_server->sessionPort(), u"alice"_s, u"alice123"_s));
  ASSERT_TRUE(m_bob.signIn(m_server->sessionPort(), u"bob"_s, u"bob123"_s));
  const auto message = [](int i) {
    return testing_login::FakeMessageService::TextMessage(u"msg-%1"_s.arg(i), 1700000000, DWORD(i));
  };
  const auto sendToBob = [&](int first, int last) {
    for (int i = first; i <= last; ++i) {
      m_alice.send(kBuddyMessage, 0, kBob, buddyRequest(message(i)));
      ASSERT_TRUE(m_alice.answer(kBuddyMessage));
    }
  };
  const auto bodies = [](RawClient& client) {
    std::vector<QByteArray> out;
    for (const Packet& push : client.pushes(kBuddyMessage)) out.push_back(push.body);
    return out;
  };
  const auto pushed = [&](int first, int last) {
    std::vector<QByteArray> out;
    for (int i = first; i <= last; ++i) out.push_back(testing_login::FakeMessageService::BuddyMessagePush(message(i)));
    return out;
  };

  ASSERT_NO_FATAL_FAILURE(sendToBob(1, 3));
  ASSERT_TRUE(testing_support::runUntil([&] { return bodies(m_bob).size() == 3; }));
  ASSERT_TRUE(m_bob.catchUp());  // answered after 1 to 3
  ASSERT_NO_FATAL_FAILURE(sendToBob(4, 6));
  ASSERT_TRUE(testing_support::runUntil([&] { return bodies(m_bob).size() == 6; }));
  ASSERT_TRUE(m_bob.catchUp());  // so he has read 1 to 3; 4 to 6 may have gone with a broken connection
  const std::vector<CsPacket::Header> seen = m_bob.pushHeaders();

  m_bob.reset();
  ASSERT_TRUE(testing_support::runUntil([&] { return m_server->sessionOf(kBob) == nullptr; }));
  ASSERT_NO_FATAL_FAILURE(sendToBob(7, 8));  // while he is away
  RawClient again;
  ASSERT_TRUE(again.signIn(m_server->sessionPort(), u"bob"_s, u"bob123"_s));
  ASSERT_NO_FATAL_FAILURE(sendToBob(9, 9));  // after the sign-in
  ASSERT_TRUE(testing_support::runUntil([&] { return bodies(again).size() >= 6; }));
  ASSERT_TRUE(again.catchUp());
  EXPECT_EQ(bodies(again), pushed(4, 9));

  for (const CsPacket::Header& before : seen)
    for (const CsPacket::Header& after : again.pushHeaders())
      EXPECT_NE(before.seq, after.seq) << "push " << before.subCmd << " and push " << after.subCmd;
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

// Behind the service's firewall a connector notice reaches the addressee with its listen
// address turned to the closed port, where a connection is refused.
TEST_F(RelayTest, BehindTheFirewallListenAddressesGetTheClosedPort) {
  constexpr WORD kLongCnn = testing_login::FakeLongCnnService::kCommand;
  ASSERT_TRUE(m_alice.signIn(m_server->sessionPort(), u"alice"_s, u"alice123"_s));
  ASSERT_TRUE(m_bob.signIn(m_server->sessionPort(), u"bob"_s, u"bob123"_s));
  // Application identifier (2), version, protocol, session, key (0), sub-command, then the
  // context (15 bytes): tag 1, length 12, sequence 1, connector 4, listen info of 6 bytes
  // (127.0.0.1, port 8080); an empty reserve.
  const QByteArray notice =
      QByteArray::fromHex("0002abcd000100000000000900000001000f01000c0001000400067f0000011f900000");
  m_firewall.setBlocking(true);
  m_alice.send(kLongCnn, 10, kBob, notice);
  ASSERT_TRUE(m_bob.waitForPush(0xff14));
  QByteArray expected = notice;
  expected[notice.size() - 4] = char(m_firewall.closedPort() >> 8);
  expected[notice.size() - 3] = char(m_firewall.closedPort() & 0xFF);
  EXPECT_EQ(m_bob.pushes(0xff14)[0].body.toHex().toStdString(), expected.toHex().toStdString());

  QTcpSocket refused;
  refused.connectToHost(u"127.0.0.1"_s, m_firewall.closedPort());
  EXPECT_FALSE(refused.waitForConnected(5000));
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

QByteArray addRequest(const QString& message, DWORD folder) {
  QByteArray body;
  testing_login::PutText(body, message);
  testing_login::PutDword(body, folder);
  return body;
}

QByteArray answerRequest(bool accept, const QString& reason, DWORD folder) {
  QByteArray body(1, char(accept ? 1 : 0));
  testing_login::PutText(body, reason);
  testing_login::PutDword(body, folder);
  return body;
}

// The return code of the client's last request of command 11; -1 without an answer.
qint64 relationAnswer(RawClient& client) {
  const std::optional<QByteArray> reply = client.answer(kRelationCommand);
  if (!reply || reply->size() < 4) return -1;
  return CsPacket::ReadDwordBE(reinterpret_cast<const BYTE*>(reply->constData()));
}

QByteArray notice(DWORD from, BYTE kind, DWORD folder, const QString& message, const QString& name) {
  return testing_login::FakePresenceService::BuddyNotice(from, kind, folder, message, name);
}

// The people search by number finds Dave; Alice asks to add him, he hears her message and
// accepts; both are told, and both accounts list the other from then on. Every request gets one
// answer; adding oneself, a buddy or an unknown user, and answering a request never made, are
// refused and tell nobody anything.
TEST_F(RelayTest, AnAddRequestReachesItsTargetAndAnAcceptanceMakesBothBuddies) {
  ASSERT_TRUE(m_alice.signIn(m_server->sessionPort(), u"alice"_s, u"alice123"_s));
  RawClient dave;
  ASSERT_TRUE(dave.signIn(m_server->sessionPort(), u"dave"_s, u"dave123"_s));

  const auto findUin = [&](const QString& key) -> qint64 {
    QByteArray body;
    testing_login::PutText(body, key);
    m_alice.send(kRelationCommand, kExactSearchSub, 0, body);
    const std::optional<QByteArray> reply = m_alice.answer(kRelationCommand);
    constexpr qsizetype kUinAt = 7;  // code, empty message, found, status
    if (!reply || reply->size() < kUinAt + 4) return -1;
    if (reply->at(5) == 0) return 0;
    return CsPacket::ReadDwordBE(reinterpret_cast<const BYTE*>(reply->constData() + kUinAt));
  };
  EXPECT_EQ(findUin(u"10004"_s), kDave);
  EXPECT_EQ(findUin(u"Dave"_s), kDave);
  EXPECT_EQ(findUin(u"10099"_s), 0);

  const struct {
    RawClient* client;
    WORD sub;
    DWORD to;
    QByteArray body;
    const char* what;
  } refusals[] = {
      {&m_alice, kAddSub, kAlice, addRequest(u"me"_s, 1), "adding oneself"},
      {&m_alice, kAddSub, kBob, addRequest(u"again"_s, 1), "adding a buddy"},
      {&m_alice, kAddSub, 10099, addRequest(u"who"_s, 1), "adding nobody's number"},
      {&m_alice, kAddSub, kDave, QByteArray("cut"), "a request cut short"},
      {&dave, kAnswerSub, kAlice, answerRequest(true, {}, 1), "accepting a request not made"},
  };
  for (const auto& r : refusals) {
    r.client->send(kRelationCommand, r.sub, r.to, r.body);
    EXPECT_GT(relationAnswer(*r.client), 0) << r.what;
  }
  ASSERT_TRUE(dave.catchUp());
  EXPECT_TRUE(dave.pushes(kBuddyNotice).empty());
  EXPECT_FALSE(m_server->data().areBuddies(kAlice, kDave));

  m_alice.send(kRelationCommand, kAddSub, kDave, addRequest(u"Alice from the lesson 课"_s, 7));
  EXPECT_EQ(relationAnswer(m_alice), 0);
  ASSERT_TRUE(dave.waitForPush(kBuddyNotice));
  const Packet asked = dave.pushes(kBuddyNotice)[0];
  EXPECT_EQ(asked.header.fromUin, kAlice);
  EXPECT_EQ(asked.body, notice(kAlice, 2, 1, u"Alice from the lesson 课"_s, u"Alice Wang"_s));
  EXPECT_FALSE(m_server->data().areBuddies(kAlice, kDave)) << "a request alone makes no buddies";

  dave.send(kRelationCommand, kAnswerSub, kAlice, answerRequest(true, {}, 3));
  EXPECT_EQ(relationAnswer(dave), 0);
  ASSERT_TRUE(m_alice.waitForPush(kBuddyNotice));
  const Packet accepted = m_alice.pushes(kBuddyNotice)[0];
  EXPECT_EQ(accepted.header.fromUin, kDave);
  EXPECT_EQ(accepted.body, notice(kDave, 3, 7, {}, u"Dave Chen"_s)) << "in the folder Alice chose";
  ASSERT_TRUE(dave.catchUp());
  ASSERT_EQ(dave.pushes(kBuddyNotice).size(), 2u);
  EXPECT_EQ(dave.pushes(kBuddyNotice)[1].body, notice(kAlice, 1, 3, {}, u"Alice Wang"_s)) << "in Dave's folder";
  EXPECT_TRUE(m_server->data().areBuddies(kAlice, kDave));
  EXPECT_TRUE(m_server->data().areBuddies(kDave, kAlice));

  // The request was answered once: a second answer and a second add are refused.
  dave.send(kRelationCommand, kAnswerSub, kAlice, answerRequest(true, {}, 1));
  EXPECT_GT(relationAnswer(dave), 0);
  m_alice.send(kRelationCommand, kAddSub, kDave, addRequest({}, 1));
  EXPECT_GT(relationAnswer(m_alice), 0);
  ASSERT_TRUE(dave.catchUp());
  EXPECT_EQ(dave.pushes(kBuddyNotice).size(), 2u);
}

// A request to a user who is not signed in reaches them when they sign in; a refusal goes back
// with its reason and makes nobody buddies.
TEST_F(RelayTest, AnAddRequestWaitsForItsTargetAndARefusalTellsTheReason) {
  ASSERT_TRUE(m_alice.signIn(m_server->sessionPort(), u"alice"_s, u"alice123"_s));
  m_alice.send(kRelationCommand, kAddSub, kDave, addRequest(u"hello"_s, 1));
  EXPECT_EQ(relationAnswer(m_alice), 0);
  RawClient dave;
  ASSERT_TRUE(dave.signIn(m_server->sessionPort(), u"dave"_s, u"dave123"_s));
  ASSERT_TRUE(dave.waitForPush(kBuddyNotice));
  EXPECT_EQ(dave.pushes(kBuddyNotice)[0].body, notice(kAlice, 2, 1, u"hello"_s, u"Alice Wang"_s));

  dave.send(kRelationCommand, kAnswerSub, kAlice, answerRequest(false, u"not now"_s, 1));
  EXPECT_EQ(relationAnswer(dave), 0);
  ASSERT_TRUE(m_alice.waitForPush(kBuddyNotice));
  EXPECT_EQ(m_alice.pushes(kBuddyNotice)[0].body, notice(kDave, 4, 1, u"not now"_s, u"Dave Chen"_s));
  EXPECT_FALSE(m_server->data().areBuddies(kAlice, kDave));
}

// The target's verification kind decides: nobody may add a user who lets nobody, and a user who
// lets anybody is added at once, both told.
TEST_F(RelayTest, AnAddFollowsTheTargetsVerificationKind) {
  ASSERT_TRUE(m_alice.signIn(m_server->sessionPort(), u"alice"_s, u"alice123"_s));
  RawClient dave;
  ASSERT_TRUE(dave.signIn(m_server->sessionPort(), u"dave"_s, u"dave123"_s));
  const auto setKind = [&](BYTE kind) {
    dave.send(kInfoCommand, kSetVerificationSub, 0, QByteArray(1, char(kind)) + QByteArray(2, '\0'));
    return dave.answer(kInfoCommand).has_value();
  };
  ASSERT_TRUE(setKind(2));
  m_alice.send(kRelationCommand, kAddSub, kDave, addRequest(u"hello"_s, 1));
  EXPECT_GT(relationAnswer(m_alice), 0);
  ASSERT_TRUE(dave.catchUp());
  EXPECT_TRUE(dave.pushes(kBuddyNotice).empty());

  ASSERT_TRUE(setKind(0));
  m_alice.send(kRelationCommand, kAddSub, kDave, addRequest(u"hello"_s, 5));
  EXPECT_EQ(relationAnswer(m_alice), 0);
  ASSERT_TRUE(m_alice.waitForPush(kBuddyNotice));
  EXPECT_EQ(m_alice.pushes(kBuddyNotice)[0].body, notice(kDave, 1, 5, {}, u"Dave Chen"_s));
  ASSERT_TRUE(dave.waitForPush(kBuddyNotice));
  EXPECT_EQ(dave.pushes(kBuddyNotice)[0].body, notice(kAlice, 5, 1, {}, u"Alice Wang"_s));
  EXPECT_TRUE(m_server->data().areBuddies(kAlice, kDave));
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

// A group's message belongs to the room its sender is in: it names that room and goes to the
// members there, not to those in another room of the group.
TEST_F(RelayTest, AGroupMessageGoesToTheMembersInItsSendersRoom) {
  RawClient carol;
  ASSERT_TRUE(m_alice.signIn(m_server->sessionPort(), u"alice"_s, u"alice123"_s));
  ASSERT_TRUE(m_bob.signIn(m_server->sessionPort(), u"bob"_s, u"bob123"_s));
  ASSERT_TRUE(carol.signIn(m_server->sessionPort(), u"carol"_s, u"carol123"_s));
  const QByteArray enter = roomBody(kLectureRoom, text({}));
  ASSERT_EQ(dwordAt(ask(m_alice, 34, enter), 0), 0u);
  ASSERT_EQ(dwordAt(ask(m_bob, 34, enter), 0), 0u);

  const QByteArray piece =
      MessagesArea::SinglePiece(testing_login::FakeMessageService::TextMessage(u"Charts"_s, 1700000000, 5), 5);
  EXPECT_EQ(dwordAt(ask(m_alice, 6, discussionRequest(piece)), 0), 0u);
  ASSERT_TRUE(m_bob.waitForPush(kConversationPush));
  const Packet got = m_bob.pushes(kConversationPush)[0];
  EXPECT_EQ(dwordAt(got.body, 0), kLectureRoom);
  EXPECT_TRUE(got.body.endsWith(piece));
  ASSERT_TRUE(carol.catchUp());
  EXPECT_TRUE(carol.pushes(kConversationPush).empty()) << "Carol is in the main room";
}

// An exact search answers with the found user's profile as the service holds it: Alice is a
// woman born on 1990-03-25 in city 330100, with no stock year known.
TEST_F(RelayTest, AnExactSearchAnswersWithTheProfile) {
  RawClient dave;
  ASSERT_TRUE(dave.signIn(m_server->sessionPort(), u"dave"_s, u"dave123"_s));
  QByteArray key;
  testing_login::PutText(key, u"10001"_s);
  dave.send(kRelationCommand, kExactSearchSub, 0, key);
  const std::optional<QByteArray> reply = dave.answer(kRelationCommand);
  ASSERT_TRUE(reply);
  QByteArray profile;
  testing_login::PutDword(profile, kAlice);
  testing_login::PutText(profile, u"Alice Wang"_s);
  profile += char(2);
  const qint64 birth = qint64(QDate(1970, 1, 1).daysTo(QDate(1990, 3, 25))) * 86400;
  testing_login::PutDword(profile, DWORD(quint64(birth) >> 32));
  testing_login::PutDword(profile, DWORD(birth));
  testing_login::PutDword(profile, 330100);        // area
  testing_login::PutDword(profile, 0);             // face
  testing_login::PutDword(profile, 0);             // stock year
  constexpr qsizetype kProfileAt = 4 + 1 + 1 + 1;  // code, empty message, found, status
  EXPECT_EQ(reply->mid(kProfileAt, profile.size()).toHex(), profile.toHex());
}

}  // namespace
}  // namespace platform_service
