/*
 * Answers one-to-one, group and discussion messages and passes them on to their receivers.
 * `handle` tells the kinds apart by command and sub command, answers the sender first, then hands
 * a one-to-one message to `deliver` and a conversation's piece to `deliverToMembers`. The two
 * differ in what they do for an absent receiver: `deliver` leaves the message with the server's
 * kept pushes, while `deliverToMembers` writes only to sessions present at that moment.
 */
#include "messages_area.h"

#include <algorithm>

#include <QDateTime>

#include "lecture_area.h"
#include "service_numbers.h"
#include "testing/login/fake_message_service.h"
#include "testing/login/reply_writer.h"
#include "testing/login/service_replies.h"

using namespace Qt::StringLiterals;

namespace platform_service {

namespace {

constexpr WORD kBuddyMessage = 9;
constexpr WORD kBuddyMessagePush = 9;
constexpr WORD kGroupMessageSub = 6;
constexpr WORD kDiscussCommand = 19;
constexpr WORD kDiscussMessageSub = 5;
constexpr WORD kConversationPush = 0xFF06;
constexpr qsizetype kPieceHeaderSize = 10;

// The members of a group or discussion; empty when there is none of that number.
std::vector<DWORD> membersOf(const PlatformData& data, MessagesArea::Conversation kind, DWORD id) {
  if (kind == MessagesArea::Conversation::Group) {
    const Group* group = data.group(id);
    return group ? group->members : std::vector<DWORD>{};
  }
  const Discussion* discussion = data.discussion(id);
  return discussion ? discussion->members : std::vector<DWORD>{};
}

}  // namespace

bool MessagesArea::handle(PlatformServer& server, Session& session, const Request& request) {
  const WORD command = request.header.cmd;
  const WORD sub = request.header.subCmd;
  if ((command == kGroupCommand && sub == kGroupMessageSub) ||
      (command == kDiscussCommand && sub == kDiscussMessageSub)) {
    const Conversation kind = command == kGroupCommand ? Conversation::Group : Conversation::Discussion;
    BodyReader body(request.body);
    // The piece is a word with its length, then that many bytes. A length that runs past the body
    // makes `body.ok()` false, and the sender gets code 1 with nothing handed on.
    const QByteArray piece = body.bytes(body.word());
    const std::vector<DWORD> members = membersOf(server.data(), kind, request.header.toUin);
    const bool member = std::find(members.begin(), members.end(), session.uin) != members.end();
    server.reply(session, request, testing_login::FailureReply(body.ok() && member ? 0 : 1, {}));
    if (body.ok() && member) deliverToMembers(server, kind, request.header.toUin, session.uin, piece);
    return true;
  }
  if (command != kBuddyMessage) return false;
  const DWORD to = request.header.toUin;
  const QByteArray message = testing_login::FakeMessageService::BuddyMessageOf(request.body);
  QByteArray reply;
  // 0 tells the sender the number is known, 1 that it is not; `deliver` makes the same check, so a
  // message to an unknown number is answered but not kept.
  testing_login::PutDword(reply, server.data().byUin(to) ? 0 : 1);
  server.reply(session, request, reply);
  deliver(server, session.uin, to, message);
  return true;
}

void MessagesArea::deliver(PlatformServer& server, DWORD from, DWORD to, const QByteArray& message) {
  if (!server.data().byUin(to)) return;
  server.report(u"message %1 %2"_s.arg(from).arg(to));
  server.keep(to, kBuddyMessagePush, from, testing_login::FakeMessageService::BuddyMessagePush(message));
}

void MessagesArea::deliverToMembers(PlatformServer& server, Conversation kind, DWORD id, DWORD from,
                                    const QByteArray& piece) {
  server.report(u"%1 %2 %3"_s.arg(kind == Conversation::Group ? u"group"_s : u"discussion"_s).arg(from).arg(id));
  // Discussions have no rooms, so each member counts as in room 0 and the comparison at the end
  // lets them all through.
  const auto roomOf = [&](DWORD uin) { return kind == Conversation::Group ? m_lectures.roomOf(id, uin) : 0; };
  const DWORD room = roomOf(from);
  QByteArray body;
  testing_login::PutDword(body, room);
  body.append(char(kind));
  testing_login::PutDword(body, 1);  // information sequence
  testing_login::PutDword(body, from);
  // One counter serves all groups and discussions, so the numbers within one conversation rise but
  // may have gaps.
  testing_login::PutDword(body, ++m_conversationSeq);
  testing_login::PutDword(body, DWORD(QDateTime::currentSecsSinceEpoch()));
  testing_login::PutDword(body, DWORD(piece.size()));
  body.append(piece);
  for (DWORD uin : membersOf(server.data(), kind, id))
    if (Session* member = server.sessionOf(uin); member && uin != from && roomOf(uin) == room)
      server.push(*member, kConversationPush, id, body);
}

QByteArray MessagesArea::SinglePiece(const QByteArray& message, WORD messageId) {
  // Bytes not set below stay zero; the id goes high byte first, so 0x1234 becomes 0x12 at offset 4
  // and 0x34 at offset 5.
  QByteArray piece(kPieceHeaderSize, '\0');
  piece[1] = 1;  // no pictures to wait for
  piece[2] = 1;  // one piece, the first
  piece[4] = char(messageId >> 8);
  piece[5] = char(messageId & 0xFF);
  return piece + message;
}

}  // namespace platform_service
