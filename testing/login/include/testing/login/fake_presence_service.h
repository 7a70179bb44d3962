// The contact and presence commands of the fake login and service server: statuses
// (command 6), buddy relations and people search (11), folders (14) and rights (17), with
// paged downloads (by cookie), refusals with or without a message, silence, and the bodies
// of the contact pushes. Answers on the FakeCsServer it is given, under that server's key.
#pragma once

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "testing/net/fake_cs_server.h"

namespace testing_login {

class FakePresenceService {
 public:
  struct Status {
    DWORD uin = 0;
    BYTE status = 0;
    DWORD clientVersion = 0;
    BYTE sourceType = 0;
  };
  struct Folder {
    DWORD index = 0;
    QString name;
  };
  struct FoundUser {
    DWORD uin = 0;
    QString name;
    BYTE sex = 1;
    qint64 birth = 0;  // seconds since 1970
    DWORD face = 0;
    BYTE status = 1;
    DWORD area = 0;
    DWORD stockYear = 0;  // the year the user began with stocks; 0 unknown
  };

  // With `ownHandler` it takes over the server's request handler; without, the server's
  // owner (the fake login service) hands it the requests through handle().
  explicit FakePresenceService(testing_net::FakeCsServer& server, bool ownHandler = true);
  // Answers a request of the commands above; false for any other command.
  bool handle(const testing_net::CsRequest& request);

  void setBuddyStatusPages(std::vector<std::vector<Status>> pages, WORD intervalSec) {
    m_statusPages = std::move(pages);
    m_interval = intervalSec;
  }
  // Every page of buddy statuses names the second page again, as a server that never moves on.
  void stickStatusCookie(bool stuck) { m_stuckStatusCookie = stuck; }
  void setMemberStatuses(std::vector<Status> statuses) { m_memberStatuses = std::move(statuses); }
  void setFolderPages(std::vector<std::vector<Folder>> pages, DWORD timeStamp) {
    m_folderPages = std::move(pages);
    m_folderTimeStamp = timeStamp;
  }
  void setNewFolderIndex(DWORD index) { m_newFolder = index; }
  void setBlackListPages(std::vector<std::vector<DWORD>> pages, DWORD timeStamp) {
    m_blackPages = std::move(pages);
    m_blackTimeStamp = timeStamp;
  }
  void setFoundUsers(std::vector<FoundUser> users) { m_found = std::move(users); }
  // The next requests of (command, sub-command) are refused with `code`; an empty message
  // sends an empty text.
  void refuse(WORD command, WORD subCommand, DWORD code, const QString& message = QString()) {
    m_refusals[{command, subCommand}] = {code, message};
  }
  void accept(WORD command, WORD subCommand) { m_refusals.erase({command, subCommand}); }
  // Requests of (command, sub-command) that get no answer.
  void setSilent(WORD command, WORD subCommand, bool silent) { m_silent[{command, subCommand}] = silent; }
  // Refuses the page of a paged download with that number (0 first).
  void failPage(int page) { m_failPage = page; }

  // The requests of (command, sub-command) seen so far, bodies deciphered.
  std::vector<testing_net::CsRequest> requests(WORD command, WORD subCommand) const;

  // Page bodies: the folder list (14/4) and the black list (17/14); an empty cookie ends
  // the download.
  static QByteArray FolderPageReply(DWORD timeStamp, const QByteArray& cookie, const std::vector<Folder>& folders);
  static QByteArray BlackListPageReply(DWORD timeStamp, const QByteArray& cookie, const std::vector<DWORD>& uins);

  // The people search: the Uins and statuses a condition search found (11/3), and the found
  // users' details (17/12).
  static QByteArray ConditionSearchReply(const std::vector<FoundUser>& users);
  static QByteArray FoundUsersReply(const std::vector<FoundUser>& users);
  // The exact search by account (11/4): the user found, or none.
  static QByteArray ExactSearchReply(const std::optional<FoundUser>& user);

  // Push bodies.
  static QByteArray StatusPush(const Status& status);
  static QByteArray RichStatusPush(DWORD uin, BYTE op, BYTE type, const QString& info);
  static QByteArray BuddyNotice(DWORD friendUin, BYTE op, DWORD folder, const QString& message,
                                const std::optional<QString>& name);
  static QByteArray RelationNotice(BYTE type, DWORD opUin, DWORD group, DWORD version);

 private:
  using Key = std::pair<WORD, WORD>;
  QByteArray answerFor(const testing_net::CsRequest& request) const;
  // The page a paged request asks for: its cookie is "p" and the page number.
  static int pageOf(const QByteArray& body, int cookieOffset);

  testing_net::FakeCsServer& m_server;
  std::vector<testing_net::CsRequest> m_seen;
  std::vector<std::vector<Status>> m_statusPages;
  std::vector<Status> m_memberStatuses;
  WORD m_interval = 60;
  bool m_stuckStatusCookie = false;
  std::vector<std::vector<Folder>> m_folderPages;
  DWORD m_folderTimeStamp = 0;
  DWORD m_newFolder = 100;
  std::vector<std::vector<DWORD>> m_blackPages;
  DWORD m_blackTimeStamp = 0;
  std::vector<FoundUser> m_found;
  std::map<Key, std::pair<DWORD, QString>> m_refusals;
  std::map<Key, bool> m_silent;
  int m_failPage = -1;
};

}  // namespace testing_login
