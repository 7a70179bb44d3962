// The group commands of the fake login service: answers command 18 (groups, rooms and
// lessons) and 0x306 (members' last login times) with queued bodies per sub-command, or not
// at all, and records the requests. Builds the reply bodies the group tests need.
#pragma once

#include <deque>
#include <map>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "testing/login/fake_message_service.h"

namespace testing_login {

class FakeGroupService {
 public:
  explicit FakeGroupService(FakeMessageService& messages);
  // Takes over commands 18 and 0x306 of the message service (call after its attach).
  void attach();
  // The next answers of a sub-command, in order; once they are used up the last one given
  // repeats. Before any, a request gets the result reply with code 0.
  void queue(WORD subCommand, QByteArray body) { m_answers[subCommand].push_back(std::move(body)); }
  // A silent sub-command gets no answer (its request times out).
  void setSilent(WORD subCommand, bool silent) { m_silent[subCommand] = silent; }
  const std::vector<testing_net::CsRequest>& requests() const { return m_requests; }
  int count(WORD subCommand) const;

  // Body builders (big-endian integers, UTF-8 texts ending in 0).
  static void PutDword(QByteArray& out, DWORD value);
  static void PutWord(QByteArray& out, WORD value);
  static void PutText(QByteArray& out, const QString& text);
  static QByteArray Result(DWORD code, const QString& message = {});
  struct Member {
    DWORD uin = 0;
    DWORD flag = 0;
    DWORD room = 0;
  };
  static QByteArray GroupInfoReply(DWORD group, const QString& name, DWORD seq, const std::vector<Member>& members,
                                   const QString& notice = {});
  static QByteArray GroupInfoSeqReply(DWORD code, DWORD seq);
  struct Room {
    DWORD id = 0;
    QString name;
    WORD userCount = 0;
  };
  static QByteArray RoomListReply(const std::vector<Room>& rooms);

 private:
  FakeMessageService& m_messages;
  std::map<WORD, std::deque<QByteArray>> m_answers;
  std::map<WORD, QByteArray> m_last;
  std::map<WORD, bool> m_silent;
  std::vector<testing_net::CsRequest> m_requests;
};

}  // namespace testing_login
