/*
 * Answers commands 6, 11, 14 and 17 with data set beforehand and records each such request. It
 * either installs itself as the server's handler or is called through handle, whose result tells
 * the caller whether the command was taken. Silence is checked first, then a refusal, then the
 * normal reply. Long lists go out in pages: each reply carries a cookie naming the next page, the
 * client returns it, and an empty cookie ends the list. The static functions build reply and push
 * bodies without touching that state.
 */
#include "testing/login/fake_presence_service.h"

#include "testing/login/reply_writer.h"

namespace testing_login {
namespace {

// Pages count from zero. With three pages, page 0 gives "p1", page 1 gives "p2" and page 2 gives
// an empty cookie, which ends the list.
QByteArray CookieAfter(int page, int pages) {
  return page + 1 < pages ? QByteArray("p") + QByteArray::number(page + 1) : QByteArray();
}
// The length takes one byte, so a cookie can hold at most 255 bytes; an empty one is a single zero
// byte.
void AppendCookie(QByteArray& out, const QByteArray& cookie) {
  out.append(char(cookie.size()));
  out.append(cookie);
}
// A count word comes first, then ten bytes per entry. StatusPush writes the same ten bytes without
// a count, so the two layouts have to change together.
void AppendStatuses(QByteArray& out, const std::vector<FakePresenceService::Status>& statuses) {
  PutWord(out, WORD(statuses.size()));
  for (const FakePresenceService::Status& s : statuses) {
    PutDword(out, s.uin);
    out.append(char(s.status));
    PutDword(out, s.clientVersion);
    out.append(char(s.sourceType));
  }
}
void AppendUser(QByteArray& out, const FakePresenceService::FoundUser& user) {
  PutDword(out, user.uin);
  PutText(out, user.name);
  out.append(char(user.sex));
  // The birth value goes out as eight bytes, highest first. Widening it to 64 bits keeps the shift
  // by 56 defined.
  for (int shift = 56; shift >= 0; shift -= 8) out.append(char((quint64(user.birth) >> shift) & 0xFF));
  PutDword(out, user.area);
  PutDword(out, user.face);
  PutDword(out, user.stockYear);
  out.append(char(0));  // reserved bytes
}

}  // namespace

// With ownHandler false the server's handler stays as it is, and the owner has to pass requests to
// handle itself.
FakePresenceService::FakePresenceService(testing_net::FakeCsServer& server, bool ownHandler) : m_server(server) {
  if (ownHandler) m_server.setHandler([this](const testing_net::CsRequest& request) { (void)handle(request); });
}

// Finds which page a request wants. The cookie "p2" gives 2; a body that ends before the cookie,
// an empty cookie or one without the leading p gives 0, the first page.
int FakePresenceService::pageOf(const QByteArray& body, int cookieOffset) {
  if (body.size() <= cookieOffset) return 0;
  // Without the unsigned cast a length above 127 could turn negative, and mid would then take the
  // whole rest of the body.
  const int length = static_cast<unsigned char>(body[cookieOffset]);
  const QByteArray cookie = body.mid(cookieOffset + 1, length);
  return cookie.startsWith('p') ? cookie.mid(1).toInt() : 0;
}

std::vector<testing_net::CsRequest> FakePresenceService::requests(WORD command, WORD subCommand) const {
  std::vector<testing_net::CsRequest> found;
  for (const testing_net::CsRequest& r : m_seen)
    if (r.header.cmd == command && r.header.subCmd == subCommand) found.push_back(r);
  return found;
}

// Returns true for a silenced request as well, since it was taken on purpose and the caller must
// not answer it elsewhere.
bool FakePresenceService::handle(const testing_net::CsRequest& request) {
  const WORD command = request.header.cmd;
  if (command != 6 && command != 11 && command != 14 && command != 17) return false;
  // Recorded before the silence check, so requests() also finds the ones that got no reply.
  m_seen.push_back(request);
  const Key key{command, request.header.subCmd};
  if (const auto silent = m_silent.find(key); silent != m_silent.end() && silent->second) return true;
  m_server.reply(request, answerFor(request), true);
  return true;
}

QByteArray FakePresenceService::answerFor(const testing_net::CsRequest& request) const {
  const Key key{request.header.cmd, request.header.subCmd};
  // A refusal replaces the whole reply, whatever page was asked for.
  if (const auto refusal = m_refusals.find(key); refusal != m_refusals.end())
    return ReplyResult(refusal->second.first, refusal->second.second);
  // The cases below append to this success result; a subcommand without a case of its own is
  // answered with the bare result.
  QByteArray body = ReplyResult(0, QString());
  switch (request.header.cmd) {
    case 6:
      switch (request.header.subCmd) {
        case 0: {
          // The cookie sits after 2 bytes in this request, but after 6 in the paged requests of
          // commands 14 and 17.
          const int page = pageOf(request.body, 2);
          // Makes one page fail in the middle of a list: with m_failPage at 1, page 0 succeeds and
          // its cookie leads the client into the error.
          if (page == m_failPage) return ReplyResult(9, QStringLiteral("page"));
          PutWord(body, m_interval);
          const int pages = int(m_statusPages.size());
          // When stuck, the cookie is computed as if page 0 had been asked for. With two or more
          // pages each reply then says "p1", so the client never sees the end of the list.
          AppendCookie(body, CookieAfter(m_stuckStatusCookie ? 0 : page, pages));
          // A page past the end, or page 0 when no pages are set, gives an empty list instead of
          // an error.
          AppendStatuses(body, page < pages ? m_statusPages[page] : std::vector<Status>{});
          break;
        }
        case 1:
          body.append(char(1));
          PutDword(body, 7);
          body.append(char(2));
          break;
        case 4:
          PutWord(body, m_interval);
          AppendStatuses(body, m_memberStatuses);
          break;
        default:
          break;
      }
      break;
    case 11:
      if (request.header.subCmd == 3) {
        // The reply builders write their own success result, so the body started above is dropped
        // on these paths.
        return ConditionSearchReply(m_found);
      } else if (request.header.subCmd == 4) {
        // An exact search reports just the first of the found users, or none when the list is
        // empty.
        return ExactSearchReply(m_found.empty() ? std::nullopt : std::optional<FoundUser>(m_found.front()));
      }
      break;
    case 14:
      if (request.header.subCmd == 0) {
        PutDword(body, m_newFolder);
      } else if (request.header.subCmd == 4) {
        const int page = pageOf(request.body, 6);
        if (page == m_failPage) return ReplyResult(9, QStringLiteral("page"));
        const int pages = int(m_folderPages.size());
        return FolderPageReply(m_folderTimeStamp, CookieAfter(page, pages),
                               page < pages ? m_folderPages[page] : std::vector<Folder>{});
      }
      break;
    case 17:
      switch (request.header.subCmd) {
        case 5:
          body.append(char(3));
          PutText(body, QStringLiteral("why?"));
          break;
        case 12:
          return FoundUsersReply(m_found);
        case 13:
          PutDword(body, m_blackTimeStamp);
          break;
        case 14: {
          const int page = pageOf(request.body, 6);
          if (page == m_failPage) return ReplyResult(9, QStringLiteral("page"));
          const int pages = int(m_blackPages.size());
          return BlackListPageReply(m_blackTimeStamp, CookieAfter(page, pages),
                                    page < pages ? m_blackPages[page] : std::vector<DWORD>{});
        }
        default:
          break;
      }
      break;
    default:
      break;
  }
  return body;
}

// Carries only number and status per user, unlike FoundUsersReply, which writes the full record.
QByteArray FakePresenceService::ConditionSearchReply(const std::vector<FoundUser>& users) {
  QByteArray body = ReplyResult(0, QString());
  PutWord(body, WORD(users.size()));
  for (const FoundUser& user : users) {
    PutDword(body, user.uin);
    body.append(char(user.status));
  }
  return body;
}

QByteArray FakePresenceService::FoundUsersReply(const std::vector<FoundUser>& users) {
  QByteArray body = ReplyResult(0, QString());
  // The count is a single byte here, against a word in ConditionSearchReply, so at most 255 users
  // can be represented.
  body.append(char(users.size()));
  for (const FoundUser& user : users) AppendUser(body, user);
  return body;
}

QByteArray FakePresenceService::ExactSearchReply(const std::optional<FoundUser>& user) {
  QByteArray body = ReplyResult(0, QString());
  body.append(char(user ? 1 : 0));  // found
  body.append(char(user ? user->status : 0));
  // A user record is written even when nobody was found, filled with zeros and an empty name, so
  // the reply has the same fields in both cases.
  AppendUser(body, user.value_or(FoundUser{0, {}, 0, 0, 0, 0}));
  return body;
}

// Each entry has the name before the index. Apart from the entries, the layout matches
// BlackListPageReply.
QByteArray FakePresenceService::FolderPageReply(DWORD timeStamp, const QByteArray& cookie,
                                                const std::vector<Folder>& folders) {
  QByteArray body = ReplyResult(0, QString());
  PutDword(body, timeStamp);
  body.append(char(1));
  AppendCookie(body, cookie);
  PutWord(body, WORD(folders.size()));
  for (const Folder& folder : folders) {
    PutText(body, folder.name);
    PutDword(body, folder.index);
  }
  return body;
}

QByteArray FakePresenceService::BlackListPageReply(DWORD timeStamp, const QByteArray& cookie,
                                                   const std::vector<DWORD>& uins) {
  QByteArray body = ReplyResult(0, QString());
  PutDword(body, timeStamp);
  body.append(char(1));
  AppendCookie(body, cookie);
  PutWord(body, WORD(uins.size()));
  for (DWORD uin : uins) PutDword(body, uin);
  return body;
}

QByteArray FakePresenceService::StatusPush(const Status& status) {
  QByteArray body;
  PutDword(body, status.uin);
  body.append(char(status.status));
  PutDword(body, status.clientVersion);
  body.append(char(status.sourceType));
  return body;
}

QByteArray FakePresenceService::RichStatusPush(DWORD uin, BYTE op, BYTE type, const QString& info) {
  QByteArray body;
  PutDword(body, uin);
  body.append(char(op));
  body.append(char(type));
  PutText(body, info);
  return body;
}

QByteArray FakePresenceService::BuddyNotice(DWORD friendUin, BYTE op, DWORD folder, const QString& message,
                                            const std::optional<QString>& name) {
  QByteArray body;
  PutDword(body, friendUin);
  body.append(char(op));
  PutDword(body, folder);
  PutText(body, message);
  // Without a name the body ends after the message; no placeholder is written for it.
  if (name) PutText(body, *name);
  return body;
}

QByteArray FakePresenceService::RelationNotice(BYTE type, DWORD opUin, DWORD group, DWORD version) {
  QByteArray body;
  body.append(char(type));
  PutDword(body, opUin);
  PutDword(body, group);
  PutDword(body, version);
  return body;
}

}  // namespace testing_login
