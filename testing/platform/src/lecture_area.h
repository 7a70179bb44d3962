// Lecture rooms (command 18): which room of its group each member is in, and the lesson of
// each room. Answers entering a room, the room's lesson information, starting, joining,
// quitting and ending a lesson, questions and the microphone order; tells the other signed-in
// members of the group with the room notices. Lesson replies name the media server, which
// takes the members' sign-in tickets as they start or join.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "platform_server.h"

namespace testing_media {
class FakeMediaServer;
}

namespace platform_service {

class LectureArea final : public Area {
 public:
  explicit LectureArea(testing_media::FakeMediaServer& media) : m_media(media) {}
  bool handle(PlatformServer& server, Session& session, const Request& request) override;
  void signedOut(PlatformServer& server, Session& session) override;

  // The room a member is in: 0, the group's main room, until it enters another.
  DWORD roomOf(DWORD group, DWORD uin) const;
  // How many of the group's members are in the room.
  WORD membersIn(const Group& group, DWORD room) const;

 private:
  struct Lesson {
    bool on = false;
    DWORD teacher = 0;
    QString board;
    std::vector<DWORD> attendees;
    std::vector<DWORD> micOrder;
    std::vector<DWORD> raisedHands;
  };
  using RoomKey = std::pair<DWORD, DWORD>;  // group, room

  QByteArray lessonInfo(const Group& group, DWORD room) const;
  QByteArray serverList() const;
  // Leaves the lesson of the member's room, telling the others; ends it when the teacher left.
  void leaveLesson(PlatformServer& server, const Group& group, DWORD uin);
  void tellOthers(PlatformServer& server, const Group& group, DWORD from, WORD notice, const QByteArray& body);

  testing_media::FakeMediaServer& m_media;
  std::map<std::pair<DWORD, DWORD>, DWORD> m_rooms;  // (group, member) -> room
  std::map<RoomKey, Lesson> m_lessons;
};

}  // namespace platform_service
