/*
 * Answers the group commands from a script kept per sub-command and builds the bodies for that
 * script. Once `attach` has run, each request is recorded and then met with silence, the next
 * queued answer, the last answer again, or a bare success, in that order of choice.
 */
#include "testing/login/fake_group_service.h"

#include <algorithm>

#include "testing/login/reply_writer.h"

namespace testing_login {

FakeGroupService::FakeGroupService(FakeMessageService& messages) : m_messages(messages) {}

void FakeGroupService::attach() {
  // One replier serves both commands and looks only at the sub-command, so they share queues,
  // silences and counts. It holds `this`, so the service must outlive its use by the message
  // service.
  const auto replier = [this](const testing_net::CsRequest& request) -> std::optional<QByteArray> {
    m_requests.push_back(request);
    const WORD sub = request.header.subCmd;
    // Leaves before the queue is touched, so a queued answer is kept for a later request.
    if (m_silent[sub]) return std::nullopt;
    std::deque<QByteArray>& answers = m_answers[sub];
    // The answer taken is remembered and repeats once the queue is empty: with A and B queued,
    // three requests get A, B, B.
    if (!answers.empty()) {
      m_last[sub] = answers.front();
      answers.pop_front();
    }
    // A lookup that adds no entry, so an unscripted sub-command gets the success result instead of
    // an empty body.
    const auto last = m_last.find(sub);
    return last != m_last.end() ? last->second : Result(0);
  };
  m_messages.setReplier(18, replier);
  m_messages.setReplier(0x306, replier);
}

int FakeGroupService::count(WORD subCommand) const {
  return int(std::count_if(m_requests.begin(), m_requests.end(),
                           [&](const testing_net::CsRequest& r) { return r.header.subCmd == subCommand; }));
}

// The qualifier is needed in these three forwarders: the member's name hides the free function,
// and without it each would call itself.
void FakeGroupService::PutDword(QByteArray& out, DWORD value) { testing_login::PutDword(out, value); }

void FakeGroupService::PutWord(QByteArray& out, WORD value) { testing_login::PutWord(out, value); }

void FakeGroupService::PutText(QByteArray& out, const QString& text) { testing_login::PutText(out, text); }

QByteArray FakeGroupService::Result(DWORD code, const QString& message) { return ReplyResult(code, message); }

QByteArray FakeGroupService::GroupInfoReply(DWORD group, const QString& name, DWORD seq,
                                            const std::vector<Member>& members, const QString& notice) {
  QByteArray out = Result(0);
  PutDword(out, group);
  PutDword(out, 0);  // flag
  PutDword(out, 0);  // option
  PutDword(out, seq);
  PutDword(out, 0);  // class
  PutText(out, name);
  PutDword(out, 0);      // face
  PutDword(out, 0);      // custom face
  PutText(out, {});      // introduction
  PutText(out, notice);  // notice board
  PutDword(out, 0);      // creation time
  // A zero length with no bytes after it, so the member count follows at once.
  PutWord(out, 0);       // cookie
  PutWord(out, WORD(members.size()));
  for (const Member& member : members) {
    PutDword(out, member.uin);
    PutDword(out, member.flag);
    PutDword(out, 0);
    PutDword(out, member.room);
  }
  return out;
}

// The sequence is written even when the code is not 0.
QByteArray FakeGroupService::GroupInfoSeqReply(DWORD code, DWORD seq) {
  QByteArray out = Result(code);
  PutDword(out, seq);
  return out;
}

// A room takes 15 bytes plus its name's UTF-8 bytes; each of the two empty texts is a single zero
// byte.
QByteArray FakeGroupService::RoomListReply(const std::vector<Room>& rooms) {
  QByteArray out = Result(0);
  PutDword(out, 1);  // sequence
  PutWord(out, WORD(rooms.size()));
  for (const Room& room : rooms) {
    PutDword(out, room.id);
    PutText(out, room.name);
    PutText(out, {});
    PutText(out, {});
    PutWord(out, 0);
    PutWord(out, 50);
    PutWord(out, 0);
    PutWord(out, room.userCount);
  }
  return out;
}

}  // namespace testing_login
