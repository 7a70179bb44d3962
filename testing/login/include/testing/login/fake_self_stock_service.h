// The own-stock commands of the fake login service, command 15: the folders (4 the folder list,
// with the server's time stamp, "cGet_flag" 0 when the client's stamp is current; 6 add,
// 7 delete, 8 rename), kept in one folder table that every change moves to a new time stamp;
// the own stocks (5 the list, stamped the same way; 1 and 9 add, 2 and 10 delete, 11 move),
// kept in one stock table; another user's own stocks (13, the user named in the header); and
// the rankings (19). A refusal set for a sub-command answers with its code and text instead.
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

  struct OwnStock {
    DWORD marketType = 0;
    QString code;
    DWORD folder = 0;
    bool operator==(const OwnStock&) const = default;
  };
  struct RankEntry {
    DWORD marketType = 0;
    QString code;
    DWORD selectTimes = 0;
    BYTE status = 0;
  };

  // The folders (id -> name) and the stamp the list carries.
  std::map<DWORD, QString> folders = {{1, QStringLiteral("我的股票")}};
  DWORD timeStamp = 1;
  // The own stocks in the server's order, and the stamp their list carries.
  std::vector<OwnStock> stocks;
  DWORD stockTimeStamp = 1;
  // Other users' own stocks (market type, code), by user number.
  std::map<DWORD, std::vector<std::pair<DWORD, QString>>> othersStocks;
  // The rankings by rank type.
  std::map<WORD, std::vector<RankEntry>> rankings;
  // Answers the sub-command with this code and text.
  void refuse(WORD subCommand, DWORD code, const QString& text) { m_refusals[subCommand] = {code, text}; }
  const std::vector<testing_net::CsRequest>& requests() const { return m_requests; }

 private:
  QByteArray folderList(DWORD clientStamp) const;
  QByteArray stockList(DWORD clientStamp) const;
  void addStock(const OwnStock& stock);
  void removeStock(const OwnStock& stock);

  DWORD m_nextId = 100;
  std::map<WORD, std::pair<DWORD, QString>> m_refusals;
  std::vector<testing_net::CsRequest> m_requests;
};

}  // namespace testing_login
