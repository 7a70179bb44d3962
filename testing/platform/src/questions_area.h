// Stock questions (command 0x2460): a signed-in member of a group asks its owner and managers,
// or one of them by name, about a stock; an addressee marks the question read or answers it.
// Kept for as long as the service runs. A new question is pushed (0xFF44) to its signed-in
// addressees and a processing (0xFF45) to its signed-in asker. Each question is numbered by
// the second it was asked in (later ones by the next free number), as the client shows the
// number as the asking time. Prints "question <index> <asker> <group>" for every question and
// "question-processed <index> <by> <flag>" for every processing.
#pragma once

#include <vector>

#include <QString>

#include "platform_server.h"

namespace platform_service {

class QuestionsArea final : public Area {
 public:
  bool handle(PlatformServer& server, Session& session, const Request& request) override;

 private:
  struct Question {
    DWORD index = 0;
    DWORD asker = 0;
    DWORD group = 0;
    std::vector<DWORD> addressees;  // the one appointed, or the owner and managers
    BYTE type = 0;
    QString code;
    QString name;
    QString description;
    BYTE appointed = 0;
    DWORD appointedAdmin = 0;
    BYTE needRead = 0;
    BYTE priority = 0;
    BYTE askType = 0;
    DWORD askCost = 0;
    BYTE processFlag = 0;  // 0 open, 1 read, 2 answered
    QString processText;
    DWORD processUin = 0;
    DWORD processTime = 0;
    bool seenByAsker = true;  // false from a processing until the asker marks it read
  };

  QByteArray ask(PlatformServer& server, const Session& session, const Request& request);
  QByteArray list(const Session& session, const Request& request) const;
  QByteArray counts(const Session& session) const;
  QByteArray process(PlatformServer& server, const Session& session, const Request& request);
  QByteArray markRead(const Session& session, const Request& request);
  DWORD nextIndex();

  std::vector<Question> m_questions;  // in asking order
  DWORD m_lastIndex = 0;
};

}  // namespace platform_service
