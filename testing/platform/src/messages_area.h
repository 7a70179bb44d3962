// Messages. One-to-one (command 9): the sender is answered at once, the receiver gets the
// message as push 9, kept until the receiver's client shows it has it (PlatformServer::keep).
// Group (18/6) and discussion (19/5) messages: the sender is answered, every other member
// signed in gets push 0xFF06; a group's message belongs to the room its sender is in and goes to
// the members in that room.
#pragma once

#include "platform_server.h"

namespace platform_service {

class LectureArea;

class MessagesArea final : public Area {
 public:
  explicit MessagesArea(const LectureArea& lectures) : m_lectures(lectures) {}
  bool handle(PlatformServer& server, Session& session, const Request& request) override;
  // Delivers a message from one user to another.
  void deliver(PlatformServer& server, DWORD from, DWORD to, const QByteArray& message);
  // Hands a group's or discussion's message piece, as a member sent it, to the other members.
  enum class Conversation : BYTE { Group = 1, Discussion = 2 };
  void deliverToMembers(PlatformServer& server, Conversation kind, DWORD id, DWORD from, const QByteArray& piece);
  // The piece a client sends for a message of one part.
  static QByteArray SinglePiece(const QByteArray& message, WORD messageId);

 private:
  const LectureArea& m_lectures;
  DWORD m_conversationSeq = 0;
};

}  // namespace platform_service
