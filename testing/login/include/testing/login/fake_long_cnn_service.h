// The long-connection set-up commands of the fake login service (command 22): each request is
// acknowledged with a chosen code and text, or not at all, or its acknowledgement is held until
// the test releases it; a request the service accepts (code 0) goes on to its "dwToUin" as the
// push of its sub-command, its header naming the sender and the sender's version bytes.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "testing/login/fake_login_service.h"

namespace testing_login {

class FakeLongCnnService {
 public:
  static constexpr WORD kCommand = 22;

  enum class Mode { Acknowledge, Silent, Hold };
  struct Answer {
    DWORD code = 0;
    QString message;
    Mode mode = Mode::Acknowledge;
  };

  // Takes the command-22 requests of `login` from now on.
  explicit FakeLongCnnService(FakeLoginService& login);

  void setAnswer(WORD subCommand, Answer answer) { m_answers[subCommand] = std::move(answer); }
  // Sends the held acknowledgements, oldest first.
  void releaseHeld();
  // The requests so far, their bodies deciphered.
  const std::vector<testing_net::CsRequest>& requests() const { return m_requests; }
  // Pushes sent on, and those dropped because the receiver has no connection.
  int pushed() const { return m_pushed; }
  int undelivered() const { return m_undelivered; }

  // The push the peer receives for a sub-command that goes on to it.
  static std::optional<WORD> PushOf(WORD subCommand);
  // The acknowledgement of a request: the code, then the text.
  static QByteArray AcknowledgementBody(DWORD code, const QString& message);
  // The header of the push that carries `request` on to its "dwToUin": the push of its
  // sub-command, naming the sender and the sender's version bytes; null when the sub-command
  // does not go on. Its sequence number is the sender's to set.
  static std::optional<CsPacket::Header> PushHeaderOf(const CsPacket::Header& request);

 private:
  void handle(const testing_net::CsRequest& request);
  void acknowledge(const testing_net::CsRequest& request, const Answer& answer);
  void pushOn(const testing_net::CsRequest& request);

  FakeLoginService& m_login;
  std::map<WORD, Answer> m_answers;
  std::vector<testing_net::CsRequest> m_requests;
  std::vector<std::pair<testing_net::CsRequest, Answer>> m_held;
  WORD m_pushSeq = 0;
  int m_pushed = 0;
  int m_undelivered = 0;
};

}  // namespace testing_login
