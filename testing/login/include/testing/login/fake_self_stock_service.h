// The own-stock folder commands of the fake login service: command 15 sub-commands 4 (the
// folder list, with the server's time stamp; "cGet_flag" 0 when the client's stamp is current),
// 6 (add), 7 (delete) and 8 (rename), kept in one folder table that every change moves to a new
// time stamp. A refusal set for a sub-command answers with its code and text instead.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "testing/login/fake_message_service.h"

namespace testing_login {

class FakeSelfStockService {
 public:
  static constexpr WORD kCommand = 15;

  // Takes over command 15 of the message service (call after its attach).
  void attach(FakeMessageService& messages);
  // The answer to one request of command 15; nothing for a sub-command it does not serve.
  std::optional<QByteArray> reply(const testing_net::CsRequest& request);

  // The folders (id -> name) and the stamp the list carries.
  std::map<DWORD, QString> folders = {{1, QStringLiteral("我的股票")}};
  DWORD timeStamp = 1;
  // Answers the sub-command with this code and text.
  void refuse(WORD subCommand, DWORD code, const QString& text) { m_refusals[subCommand] = {code, text}; }
  const std::vector<testing_net::CsRequest>& requests() const { return m_requests; }

 private:
  QByteArray folderList(DWORD clientStamp) const;

  DWORD m_nextId = 100;
  std::map<WORD, std::pair<DWORD, QString>> m_refusals;
  std::vector<testing_net::CsRequest> m_requests;
};

}  // namespace testing_login
