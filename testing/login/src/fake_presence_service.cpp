#include "testing/login/fake_presence_service.h"

namespace testing_login {
namespace {

void AppendDword(QByteArray& out, DWORD v) {
  const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  out.append(bytes, 4);
}
void AppendWord(QByteArray& out, WORD v) {
  const char bytes[2] = {char(v >> 8), char(v)};
  out.append(bytes, 2);
}
void AppendText(QByteArray& out, const QString& text) {
  out.append(text.toUtf8());
  out.append('\0');
}
void AppendCookie(QByteArray& out, int page, int pages) {
  const QByteArray cookie = page + 1 < pages ? QByteArray("p") + QByteArray::number(page + 1) : QByteArray();
  out.append(char(cookie.size()));
  out.append(cookie);
}
QByteArray Return(DWORD code, const QString& message) {
  QByteArray body;
  AppendDword(body, code);
  AppendText(body, message);
  return body;
}
void AppendStatuses(QByteArray& out, const std::vector<FakePresenceService::Status>& statuses) {
  AppendWord(out, WORD(statuses.size()));
  for (const FakePresenceService::Status& s : statuses) {
    AppendDword(out, s.uin);
    out.append(char(s.status));
    AppendDword(out, s.clientVersion);
    out.append(char(s.sourceType));
  }
}
void AppendUser(QByteArray& out, const FakePresenceService::FoundUser& user) {
  AppendDword(out, user.uin);
  AppendText(out, user.name);
  out.append(char(user.sex));
  for (int shift = 56; shift >= 0; shift -= 8) out.append(char((quint64(user.birth) >> shift) & 0xFF));
  AppendDword(out, 0);  // area
  AppendDword(out, user.face);
  AppendDword(out, 3);  // stock years
  out.append(char(0));  // reserved bytes
}

}  // namespace

FakePresenceService::FakePresenceService(testing_net::FakeCsServer& server, bool ownHandler) : m_server(server) {
  if (ownHandler) m_server.setHandler([this](const testing_net::CsRequest& request) { (void)handle(request); });
}

int FakePresenceService::pageOf(const QByteArray& body, int cookieOffset) {
  if (body.size() <= cookieOffset) return 0;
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

bool FakePresenceService::handle(const testing_net::CsRequest& request) {
  const WORD command = request.header.cmd;
  if (command != 6 && command != 11 && command != 14 && command != 17) return false;
  m_seen.push_back(request);
  const Key key{command, request.header.subCmd};
  if (const auto silent = m_silent.find(key); silent != m_silent.end() && silent->second) return true;
  m_server.reply(request, answerFor(request), true);
  return true;
}

QByteArray FakePresenceService::answerFor(const testing_net::CsRequest& request) const {
  const Key key{request.header.cmd, request.header.subCmd};
  if (const auto refusal = m_refusals.find(key); refusal != m_refusals.end())
    return Return(refusal->second.first, refusal->second.second);
  QByteArray body = Return(0, QString());
  switch (request.header.cmd) {
    case 6:
      switch (request.header.subCmd) {
        case 0: {
          const int page = pageOf(request.body, 2);
          if (page == m_failPage) return Return(9, QStringLiteral("page"));
          AppendWord(body, m_interval);
          const int pages = int(m_statusPages.size());
          AppendCookie(body, page, pages);
          AppendStatuses(body, page < pages ? m_statusPages[page] : std::vector<Status>{});
          break;
        }
        case 1:
          body.append(char(1));
          AppendDword(body, 7);
          body.append(char(2));
          break;
        case 4:
          AppendWord(body, m_interval);
          AppendStatuses(body, m_memberStatuses);
          break;
        default:
          break;
      }
      break;
    case 11:
      if (request.header.subCmd == 3) {
        AppendWord(body, WORD(m_found.size()));
        for (const FoundUser& user : m_found) {
          AppendDword(body, user.uin);
          body.append(char(1));
        }
      } else if (request.header.subCmd == 4) {
        if (m_found.empty()) {
          body.append(char(0));
          body.append(QByteArray(4 + 1 + 1 + 1 + 8 + 4 + 4 + 4 + 1, '\0'));
        } else {
          body.append(char(1));
          body.append(char(1));
          const FoundUser& user = m_found.front();
          AppendDword(body, user.uin);
          AppendText(body, user.name);
          body.append(char(user.sex));
          for (int shift = 56; shift >= 0; shift -= 8) body.append(char((quint64(user.birth) >> shift) & 0xFF));
          AppendDword(body, 0);
          AppendDword(body, user.face);
          AppendDword(body, 3);
          body.append(char(0));
        }
      }
      break;
    case 14:
      if (request.header.subCmd == 0) {
        AppendDword(body, m_newFolder);
      } else if (request.header.subCmd == 4) {
        const int page = pageOf(request.body, 6);
        if (page == m_failPage) return Return(9, QStringLiteral("page"));
        AppendDword(body, m_folderTimeStamp);
        body.append(char(1));
        const int pages = int(m_folderPages.size());
        AppendCookie(body, page, pages);
        const std::vector<Folder> folders = page < pages ? m_folderPages[page] : std::vector<Folder>{};
        AppendWord(body, WORD(folders.size()));
        for (const Folder& folder : folders) {
          AppendText(body, folder.name);
          AppendDword(body, folder.index);
        }
      }
      break;
    case 17:
      switch (request.header.subCmd) {
        case 5:
          body.append(char(3));
          AppendText(body, QStringLiteral("why?"));
          break;
        case 12:
          body.append(char(m_found.size()));
          for (const FoundUser& user : m_found) AppendUser(body, user);
          break;
        case 13:
          AppendDword(body, m_blackTimeStamp);
          break;
        case 14: {
          const int page = pageOf(request.body, 6);
          if (page == m_failPage) return Return(9, QStringLiteral("page"));
          AppendDword(body, m_blackTimeStamp);
          body.append(char(1));
          const int pages = int(m_blackPages.size());
          AppendCookie(body, page, pages);
          const std::vector<DWORD> uins = page < pages ? m_blackPages[page] : std::vector<DWORD>{};
          AppendWord(body, WORD(uins.size()));
          for (DWORD uin : uins) AppendDword(body, uin);
          break;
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

QByteArray FakePresenceService::StatusPush(const Status& status) {
  QByteArray body;
  AppendDword(body, status.uin);
  body.append(char(status.status));
  AppendDword(body, status.clientVersion);
  body.append(char(status.sourceType));
  return body;
}

QByteArray FakePresenceService::RichStatusPush(DWORD uin, BYTE op, BYTE type, const QString& info) {
  QByteArray body;
  AppendDword(body, uin);
  body.append(char(op));
  body.append(char(type));
  AppendText(body, info);
  return body;
}

QByteArray FakePresenceService::BuddyNotice(DWORD friendUin, BYTE op, DWORD folder, const QString& message,
                                            const std::optional<QString>& name) {
  QByteArray body;
  AppendDword(body, friendUin);
  body.append(char(op));
  AppendDword(body, folder);
  AppendText(body, message);
  if (name) AppendText(body, *name);
  return body;
}

QByteArray FakePresenceService::RelationNotice(BYTE type, DWORD opUin, DWORD group, DWORD version) {
  QByteArray body;
  body.append(char(type));
  AppendDword(body, opUin);
  AppendDword(body, group);
  AppendDword(body, version);
  return body;
}

}  // namespace testing_login
