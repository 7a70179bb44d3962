// The message commands of the fake login service: answers one-to-one (9) and temporary (10)
// message requests with a chosen return code, or not at all, and pushes messages to the
// signed-in client as a peer would send them. Takes over the server's requests once the
// sign-in is done, and leaves the others (a sign-in again, the keep-alive) to the login service.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "testing/login/fake_login_service.h"

namespace testing_login {

class FakeMessageService {
 public:
  struct Answer {
    DWORD code = 0;
    QString message;
    bool silent = false;
  };

  explicit FakeMessageService(FakeLoginService& login);
  // From now on the server's requests come here (call after the sign-in).
  void attach();
  void setAnswer(WORD command, Answer answer) { m_answers[command] = std::move(answer); }
  // Requests of another command (group 18, discussion 19) are answered with the body the
  // function returns (nothing: no answer).
  using Replier = std::function<std::optional<QByteArray>(const testing_net::CsRequest&)>;
  void setReplier(WORD command, Replier replier) { m_repliers[command] = std::move(replier); }
  // The message requests received so far, deciphered.
  const std::vector<testing_net::CsRequest>& requests() const { return m_requests; }

  // A one-to-one message push (sub-command 9) from `from`.
  void pushBuddyMessage(DWORD from, DWORD seq, const QByteArray& body);
  // A temporary-session message push with its root.
  void pushTempMessage(WORD pushCode, DWORD from, DWORD seq, BYTE relation, DWORD root, const QByteArray& body);

  // A push with that code whose header names `from` as its sender.
  void pushFrom(WORD pushCode, DWORD from, DWORD seq, const QByteArray& body) { sendPush(pushCode, from, seq, body); }

  // The body of a one-to-one message push.
  static QByteArray BuddyMessagePush(const QByteArray& message);
  // A message as a client codes it: one text element in the font "宋体"; `time` and `random`
  // tell it from other messages.
  static QByteArray TextMessage(const QString& text, DWORD time, DWORD random);
  // The request bodies as the server reads them.
  static QByteArray BuddyMessageOf(const QByteArray& requestBody);
  static QByteArray TempMessageOf(const QByteArray& requestBody);

 private:
  void handle(const testing_net::CsRequest& request);
  void sendPush(WORD pushCode, DWORD from, DWORD seq, const QByteArray& body);

  FakeLoginService& m_login;
  std::map<WORD, Answer> m_answers;
  std::map<WORD, Replier> m_repliers;
  std::vector<testing_net::CsRequest> m_requests;
  int m_client = 0;
};

}  // namespace testing_login
