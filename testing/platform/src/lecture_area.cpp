/*
 * Runs the lessons of the rooms from two maps: one places a group's member in a room, the other
 * holds a room's lesson. A request is checked for group, membership and room, then changes the
 * lesson, tells the group's other signed-in members through tellOthers, and is replied to last.
 * Attendance is looked up through the member's room, so leaveLesson has to run before that room
 * changes. A lesson that ends is blanked, and handle sweeps blank entries once a request is
 * carried through. Signing out ends attendance but keeps the member's room.
 */
#include "lecture_area.h"

#include <algorithm>

#include "service_numbers.h"
#include "testing/login/fake_group_service.h"
#include "testing/login/reply_writer.h"
#include "testing/media/fake_media_server.h"

using namespace Qt::StringLiterals;

namespace platform_service {

namespace {

constexpr WORD kEnterRoomSub = 34;
constexpr WORD kStartLessonSub = 36;
constexpr WORD kQuestionSub = 37;
constexpr WORD kJoinLessonSub = 38;
constexpr WORD kQuitLessonSub = 39;
constexpr WORD kUpDownMicSub = 41;
constexpr WORD kEndLessonSub = 50;
constexpr WORD kLessonInfoSub = 51;
constexpr WORD kVideoSizeSub = 53;
constexpr WORD kVideoOnOffSub = 54;

// Room notices.
constexpr WORD kLessonStarted = 0xFF34;
constexpr WORD kJoinedLesson = 0xFF35;
constexpr WORD kQuestionAsked = 0xFF36;
constexpr WORD kMicOrderChanged = 0xFF37;
constexpr WORD kEnteredRoom = 0xFF38;
constexpr WORD kLessonEnded = 0xFF3B;
constexpr WORD kQuitLesson = 0xFF41;
constexpr WORD kVideoTurnedOnOff = 0xFF46;
constexpr WORD kVideoSizeSet = 0xFF47;

// Lesson replies name one server for voice (7) and one for video (8): the media server.
constexpr BYTE kVoiceServer = 7;
constexpr BYTE kVideoServer = 8;
constexpr DWORD kLoopback = 0x7F000001;  // 127.0.0.1, first number most significant

constexpr BYTE kChairmanMode = 0;
// Any other question type lowers a raised hand.
constexpr BYTE kRaiseHand = 1;
// Any other type takes the member out of the microphone order.
constexpr BYTE kGrabMic = 1;
constexpr DWORD kOwnerRole = 2;
constexpr DWORD kMemberRole = 0;
constexpr DWORD kNotInLesson = 0;
constexpr DWORD kListening = 1;
// Given to the lesson's teacher only; the microphone order does not change a member's status.
constexpr DWORD kSpeaking = 2;
constexpr DWORD kHandRaised = 5;
constexpr WORD kMicOrderSeconds = 0;
constexpr WORD kMaxRoomMembers = 50;
constexpr WORD kVideoWidth = 394;
constexpr WORD kVideoHeight = 248;

using testing_login::FakeGroupService;
using testing_login::PutDword;
using testing_login::PutText;
using testing_login::PutWord;

void putByte(QByteArray& out, BYTE value) { out.append(char(value)); }

// The count goes first and is a WORD, so a list must stay within 65535 entries; an empty list is
// just a count of 0.
void putUins(QByteArray& out, const std::vector<DWORD>& uins) {
  PutWord(out, WORD(uins.size()));
  for (DWORD uin : uins) PutDword(out, uin);
}

bool holds(const std::vector<DWORD>& uins, DWORD uin) { return std::ranges::find(uins, uin) != uins.end(); }

// The pointer leads into group.rooms, so it holds only while that list is unchanged; null means
// the group has no such room.
const Room* roomOfGroup(const Group& group, DWORD id) {
  const auto it = std::ranges::find(group.rooms, id, &Room::id);
  return it == group.rooms.end() ? nullptr : &*it;
}

// The room's number and name, as every room notice begins.
QByteArray roomHead(const Group& group, DWORD room) {
  QByteArray out;
  PutDword(out, room);
  const Room* known = roomOfGroup(group, room);
  PutText(out, known ? known->name : QString());
  return out;
}

}  // namespace

// A member who never entered a room has no entry and counts as in room 0, so nothing needs setting
// up when a group is loaded.
DWORD LectureArea::roomOf(DWORD group, DWORD uin) const {
  const auto it = m_rooms.find({group, uin});
  return it == m_rooms.end() ? 0 : it->second;
}

// Counts the group's members whether signed in or not. In a group of five where two entered room
// 3, room 3 has 2 and room 0 has 3.
WORD LectureArea::membersIn(const Group& group, DWORD room) const {
  return WORD(std::ranges::count_if(group.members, [&](DWORD uin) { return roomOf(group.id, uin) == room; }));
}

QByteArray LectureArea::serverList() const {
  QByteArray out = FakeGroupService::Result(0);
  // The count has to match the types listed in the loop below; both entries carry the same address
  // and port.
  PutWord(out, 2);
  for (BYTE type : {kVoiceServer, kVideoServer}) {
    putByte(out, type);
    putByte(out, 0);  // protocol
    PutDword(out, kLoopback);
    PutWord(out, m_media.port());
  }
  return out;
}

QByteArray LectureArea::lessonInfo(const Group& group, DWORD room) const {
  const auto found = m_lessons.find({group.id, room});
  // A room without a lesson entry is described by a blank Lesson: off, teacher 0 and empty lists.
  const Lesson lesson = found == m_lessons.end() ? Lesson{} : found->second;
  QByteArray out = FakeGroupService::Result(0);
  PutText(out, lesson.board);
  putByte(out, kChairmanMode);
  putByte(out, 0);  // microphone status: free
  PutWord(out, kMicOrderSeconds);
  PutWord(out, kMaxRoomMembers);
  PutWord(out, 0);  // chat interval
  putByte(out, lesson.on ? 1 : 0);
  PutDword(out, lesson.teacher);
  putUins(out, lesson.micOrder);
  PutWord(out, 0);  // the current speaker's time
  putByte(out, 0);  // video off
  PutWord(out, kVideoWidth);
  PutWord(out, kVideoHeight);
  // Lists everyone placed in the room, not just those attending; the status written with each one
  // tells the two apart.
  std::vector<DWORD> members;
  for (DWORD uin : group.members)
    if (roomOf(group.id, uin) == room) members.push_back(uin);
  PutWord(out, WORD(members.size()));
  for (DWORD uin : members) {
    PutDword(out, uin);
    PutDword(out, uin == group.owner ? kOwnerRole : kMemberRole);
    DWORD status = kNotInLesson;
    if (holds(lesson.attendees, uin))
      status = uin == lesson.teacher ? kSpeaking : holds(lesson.raisedHands, uin) ? kHandRaised : kListening;
    PutDword(out, status);
  }
  return out;
}

// Goes to the whole group, not just the room, which is why the notices carry the room's number.
// Members without a session are skipped, and so is `from`, who learns the outcome from the reply.
void LectureArea::tellOthers(PlatformServer& server, const Group& group, DWORD from, WORD notice,
                             const QByteArray& body) {
  for (DWORD uin : group.members)
    if (Session* member = server.sessionOf(uin); member && uin != from) server.push(*member, notice, group.id, body);
}

// The lesson is found through the member's present room, so a caller that moves the member must
// call this first. Someone who attends no lesson there causes no notice, which lets callers use it
// without checking.
void LectureArea::leaveLesson(PlatformServer& server, const Group& group, DWORD uin) {
  const DWORD room = roomOf(group.id, uin);
  const auto found = m_lessons.find({group.id, room});
  if (found == m_lessons.end() || !holds(found->second.attendees, uin)) return;
  Lesson& lesson = found->second;
  std::erase(lesson.attendees, uin);
  std::erase(lesson.micOrder, uin);
  std::erase(lesson.raisedHands, uin);
  QByteArray quit = roomHead(group, room);
  PutDword(quit, uin);
  tellOthers(server, group, uin, kQuitLesson, quit);
  if (uin != lesson.teacher) return;
  // A lesson without its teacher is over.
  QByteArray ended;
  // Here the uin comes before the room head, the other way round from the quit notice above.
  PutDword(ended, uin);
  ended += roomHead(group, room);
  PutText(ended, {});
  tellOthers(server, group, uin, kLessonEnded, ended);
  // Blanked rather than erased, because handle may hold a reference to this very entry; its sweep
  // removes the entry later.
  lesson = Lesson{};
}

bool LectureArea::handle(PlatformServer& server, Session& session, const Request& request) {
  if (request.header.cmd != kGroupCommand) return false;
  const WORD sub = request.header.subCmd;
  // Other subcommands of the group command are declined here, before any lookup or reply, so that
  // another area can take them.
  if (sub != kEnterRoomSub && sub != kLessonInfoSub && sub != kStartLessonSub && sub != kJoinLessonSub &&
      sub != kQuitLessonSub && sub != kEndLessonSub && sub != kQuestionSub && sub != kUpDownMicSub &&
      sub != kVideoSizeSub && sub != kVideoOnOffSub)
    return false;
  const Group* group = server.data().group(request.header.toUin);
  BodyReader body(request.body);
  const DWORD room = body.dword();
  const DWORD uin = session.uin;
  // An unknown group, a sender outside the group and an unknown room all get the same refusal.
  // Past this point the group and room exist and the sender is a member.
  if (!group || !holds(group->members, uin) || !roomOfGroup(*group, room)) {
    server.reply(session, request, FakeGroupService::Result(1, u"no such room"_s));
    return true;
  }
  // Lesson requests count only for the member's own room.
  if (sub != kEnterRoomSub && sub != kLessonInfoSub && roomOf(group->id, uin) != room) {
    server.reply(session, request, FakeGroupService::Result(1, u"not in this room"_s));
    return true;
  }
  const auto report = [&](const QString& what) {
    server.report(u"lecture %1 %2 %3 %4"_s.arg(what).arg(uin).arg(group->id).arg(room));
  };
  // Creates a blank entry if the room has none, even for a request that is refused below; the
  // sweep after the switch takes it out again.
  Lesson& lesson = m_lessons[{group->id, room}];
  QByteArray reply = FakeGroupService::Result(0);
  switch (sub) {
    case kEnterRoomSub: {
      // Read before the move, since the notice names both rooms. Going from room 0 to room 3 sends
      // the head of 3, the head of 0, then the uin. Entering the room one is already in also
      // leaves its lesson.
      const DWORD previous = roomOf(group->id, uin);
      leaveLesson(server, *group, uin);
      m_rooms[{group->id, uin}] = room;
      QByteArray entered = roomHead(*group, room) + roomHead(*group, previous);
      PutDword(entered, uin);
      tellOthers(server, *group, uin, kEnteredRoom, entered);
      report(u"enter"_s);
      break;
    }
    case kLessonInfoSub:
      reply = lessonInfo(*group, room);
      report(u"info"_s);
      break;
    case kStartLessonSub: {
      // Only the group's manager (its owner here) teaches.
      if (uin != group->owner || (lesson.on && lesson.teacher != uin)) {
        reply = FakeGroupService::Result(1, uin != group->owner ? u"not a manager"_s : u"a lesson is on"_s);
        break;
      }
      lesson.on = true;
      lesson.teacher = uin;
      lesson.board = QString::fromUtf8(body.text());
      if (!holds(lesson.attendees, uin)) lesson.attendees.push_back(uin);
      // The media server gets the ticket before the reply that names it goes out, so it knows the
      // member by the time the client turns to it.
      m_media.setTicket(uin, QString::fromLatin1(session.ticket));
      reply = serverList();
      QByteArray started = roomHead(*group, room);
      PutDword(started, uin);
      PutText(started, lesson.board);
      tellOthers(server, *group, uin, kLessonStarted, started);
      report(u"start"_s);
      break;
    }
    case kJoinLessonSub: {
      if (!lesson.on) {
        reply = FakeGroupService::Result(1, u"no lesson"_s);
        break;
      }
      // Joining twice must not list the member twice; the media ticket and the notice are still
      // sent again.
      if (!holds(lesson.attendees, uin)) lesson.attendees.push_back(uin);
      m_media.setTicket(uin, QString::fromLatin1(session.ticket));
      reply = serverList();
      QByteArray joined = roomHead(*group, room);
      PutDword(joined, uin);
      tellOthers(server, *group, uin, kJoinedLesson, joined);
      report(u"join"_s);
      break;
    }
    case kQuitLessonSub:
      leaveLesson(server, *group, uin);
      report(u"quit"_s);
      break;
    case kEndLessonSub: {
      if (!lesson.on || lesson.teacher != uin) {
        reply = FakeGroupService::Result(1, u"not the teacher"_s);
        break;
      }
      QByteArray ended;
      PutDword(ended, uin);
      ended += roomHead(*group, room);
      PutText(ended, QString::fromUtf8(body.text()));
      tellOthers(server, *group, uin, kLessonEnded, ended);
      // Drops all attendees, the microphone order and raised hands at once; no quit notices are
      // sent for them.
      lesson = Lesson{};
      report(u"end"_s);
      break;
    }
    case kQuestionSub: {
      const BYTE type = body.byte();
      const QString question = QString::fromUtf8(body.text());
      if (!lesson.on || !holds(lesson.attendees, uin)) {
        reply = FakeGroupService::Result(1, u"not in the lesson"_s);
        break;
      }
      // Removing first keeps a member in the list at most once. With hands 5 and 7 raised, 5
      // raising again gives 7, 5; any other type leaves just 7.
      std::erase(lesson.raisedHands, uin);
      if (type == kRaiseHand) lesson.raisedHands.push_back(uin);
      QByteArray asked = roomHead(*group, room);
      putByte(asked, type);
      PutDword(asked, uin);
      PutText(asked, question);
      tellOthers(server, *group, uin, kQuestionAsked, asked);
      report(u"question"_s);
      break;
    }
    case kUpDownMicSub: {
      const BYTE type = body.byte();
      if (!lesson.on || !holds(lesson.attendees, uin)) {
        reply = FakeGroupService::Result(1, u"not in the lesson"_s);
        break;
      }
      // Grabbing again moves a member to the end: order 5, 7 becomes 7, 5 when 5 asks once more.
      // The reply and the notice both carry the resulting order.
      std::erase(lesson.micOrder, uin);
      if (type == kGrabMic) lesson.micOrder.push_back(uin);
      putUins(reply, lesson.micOrder);
      QByteArray order;
      PutDword(order, uin);
      order += roomHead(*group, room);
      putByte(order, type);
      putUins(order, lesson.micOrder);
      tellOthers(server, *group, uin, kMicOrderChanged, order);
      report(u"mic"_s);
      break;
    }
    case kVideoOnOffSub:
    case kVideoSizeSub: {
      // The teacher's own video on (1) or off (2), or its picture's size, told to the room.
      if (!lesson.on || lesson.teacher != uin) {
        reply = FakeGroupService::Result(1, u"not the teacher"_s);
        break;
      }
      QByteArray told;
      PutDword(told, uin);
      told += roomHead(*group, room);
      // Only the on/off request has this extra leading byte. The reads must follow the body's
      // order, as each one moves the reader on.
      if (sub == kVideoOnOffSub) putByte(told, body.byte());
      putByte(told, body.byte());  // the picture's type
      PutWord(told, body.word());  // width
      PutWord(told, body.word());  // height
      tellOthers(server, *group, uin, sub == kVideoOnOffSub ? kVideoTurnedOnOff : kVideoSizeSet, told);
      report(sub == kVideoOnOffSub ? u"video"_s : u"video-size"_s);
      break;
    }
  }
  // Must come after the last use of `lesson`, which may refer to an entry erased here.
  std::erase_if(m_lessons, [](const auto& entry) { return !entry.second.on && entry.second.attendees.empty(); });
  server.reply(session, request, reply);
  return true;
}

void LectureArea::signedOut(PlatformServer& server, Session& session) {
  // Covers each group of the user, as one may attend a lesson in several; a lesson the user taught
  // ends with it.
  for (const Group* group : server.data().groupsOf(session.uin)) leaveLesson(server, *group, session.uin);
}

}  // namespace platform_service
