/*
 * Answers people searches from the accounts in the service's data, turning each match into a
 * found-user record through one helper. The profile comes from the account and the status from the
 * user's session. A search that finds nobody still gets a reply, while a command or sub-command
 * not handled here returns false with nothing sent.
 */
#include "finder_area.h"

#include "profile_fields.h"
#include "service_numbers.h"
#include "testing/login/fake_presence_service.h"

using namespace Qt::StringLiterals;

namespace platform_service {

namespace {

constexpr WORD kSearchCommand = 11;
constexpr WORD kConditionSub = 3;
constexpr WORD kExactSub = 4;
constexpr WORD kFoundUsersSub = 12;

using FoundUser = testing_login::FakePresenceService::FoundUser;

// The user as the account holds it; the service keeps no stock year, which goes as unknown.
FoundUser found(PlatformServer& server, const Account& account) {
  FoundUser user;
  user.uin = account.uin;
  user.name = account.name;
  user.sex = account.gender;
  // An account without a valid birthday sends 0, so no invalid date reaches the conversion.
  user.birth = account.birthday.isValid() ? BirthSeconds(account.birthday) : 0;
  user.face = account.face;
  user.area = account.city;
  const Session* session = server.sessionOf(account.uin);
  // A user without a session is shown with status 0.
  user.status = session ? session->status : 0;
  return user;
}

}  // namespace

bool FinderArea::handle(PlatformServer& server, Session& session, const Request& request) {
  const WORD command = request.header.cmd;
  const WORD sub = request.header.subCmd;
  std::vector<FoundUser> users;
  if (command == kSearchCommand && sub == kConditionSub) {
    BodyReader body(request.body);
    // The first condition byte is read for the report alone and does not narrow the result.
    server.report(u"search %1 %2"_s.arg(session.uin).arg(body.byte()));
    for (const Account& account : server.data().accounts)
      if (account.uin != session.uin) users.push_back(found(server, account));
    server.reply(session, request, testing_login::FakePresenceService::ConditionSearchReply(users));
    return true;
  }
  if (command == kSearchCommand && sub == kExactSub) {
    BodyReader body(request.body);
    const QString key = QString::fromUtf8(body.text()).trimmed().toLower();
    // A key that reads whole as a 32-bit number is looked up by number alone, with no second try
    // by name: "10001" goes to byUin, "anna" to byAccount.
    bool number = false;
    const DWORD uin = key.toUInt(&number);
    const Account* account = number ? server.data().byUin(uin) : server.data().byAccount(key);
    server.report(u"find %1 %2"_s.arg(session.uin).arg(account ? account->uin : 0));
    server.reply(session, request,
                 testing_login::FakePresenceService::ExactSearchReply(
                     account ? std::optional<FoundUser>(found(server, *account)) : std::nullopt));
    return true;
  }
  if (command == kInfoCommand && sub == kFoundUsersSub) {
    BodyReader body(request.body);
    const BYTE count = body.byte();
    // Numbers without an account are skipped, so the reply may hold fewer users than were asked
    // for. ok() is tested again after the read so that a number read past the end of a short body
    // is not used.
    for (BYTE i = 0; i < count && body.ok(); ++i)
      if (const Account* account = server.data().byUin(body.dword()); account && body.ok())
        users.push_back(found(server, *account));
    server.reply(session, request, testing_login::FakePresenceService::FoundUsersReply(users));
    return true;
  }
  return false;
}

}  // namespace platform_service
