// Groups (command 18): the channels and groups of a user, a group's information with its
// members (and the room each is in) and notice, several groups' summaries, the rooms of a
// group, and the members' last sign-in times (0x306).
#pragma once

#include "platform_server.h"

namespace platform_service {

class LectureArea;

class GroupsArea final : public Area {
 public:
  explicit GroupsArea(const LectureArea& lectures) : m_lectures(lectures) {}
  bool handle(PlatformServer& server, Session& session, const Request& request) override;

 private:
  const LectureArea& m_lectures;
};

// `uin` leaves the group of its own: the member-left notice (0xFF08) goes to its session; false
// when it was no member.
bool LeaveGroup(PlatformServer& server, DWORD uin, DWORD group);

}  // namespace platform_service
