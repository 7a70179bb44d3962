/*
 * Answers the contact requests of a signed-in user: buddy list, profiles, verification kind and
 * statuses. The command and subcommand pick a branch in handle, which builds one reply from the
 * account data and the live sessions. Verification kinds are the only state held here; statuses
 * live in the sessions. A sign-in, a sign-out or a status change is also pushed to the signed-in
 * users who list that user as a buddy.
 */
#include "contacts_area.h"

#include <algorithm>

#include "profile_fields.h"
#include "service_numbers.h"
#include "testing/login/fake_contact_info_service.h"
#include "testing/login/fake_presence_service.h"
#include "testing/login/reply_writer.h"
#include "testing/login/service_replies.h"

using namespace Qt::StringLiterals;

namespace platform_service {

namespace {

constexpr WORD kStatusCommand = 6;
constexpr WORD kBuddyStatusesSub = 0;
constexpr WORD kOwnStatusSub = 1;
constexpr WORD kChangeStatusSub = 2;
constexpr WORD kMemberStatusesSub = 4;
constexpr WORD kBuddyListCommand = 11;
constexpr WORD kBuddyListSub = 5;
constexpr WORD kBasicInfoSub = 0;
constexpr WORD kAllBuddyInfoSub = 1;
constexpr WORD kBlackListSub = 14;
constexpr WORD kVerificationSub = 5;
constexpr WORD kSetVerificationSub = 11;
constexpr BYTE kVerifyRequests = 1;  // a user's kind until they set another
// Highest kind accepted from a client, so 0 to 3 are valid.
constexpr BYTE kLastVerificationKind = 3;
constexpr WORD kRemarkPageSub = 8;
constexpr WORD kRichInfoSub = 10;
constexpr WORD kLongNickCommand = 16;
constexpr WORD kFetchLongNickSub = 2;
constexpr WORD kFolderCommand = 14;
constexpr WORD kFolderListSub = 4;
constexpr WORD kStatusPush = 0xFF01;
constexpr WORD kStatusInterval = 60;
constexpr DWORD kDefaultFolder = 1;  // the folder every client has, "my buddies"

using testing_login::FakePresenceService;

// A user without a session gets 0, the value that a client may not set for itself.
BYTE statusOf(PlatformServer& server, DWORD uin) {
  const Session* session = server.sessionOf(uin);
  return session ? session->status : 0;
}

FakePresenceService::Status presence(PlatformServer& server, DWORD uin) { return {uin, statusOf(server, uin), 0, 1}; }

// A count comes first, then one record per user in the same layout as a pushed status. Users
// without a session are included with status 0.
QByteArray statusList(PlatformServer& server, const std::vector<DWORD>& uins) {
  QByteArray out;
  testing_login::PutWord(out, WORD(uins.size()));
  for (DWORD uin : uins) out.append(FakePresenceService::StatusPush(presence(server, uin)));
  return out;
}

testing_login::BasicInfoRecord info(const Account& account) {
  return {account.uin, account.face, 1, account.name, 0, 1};
}

// Unknown numbers are left out, so the result can be shorter than the request.
std::vector<testing_login::BasicInfoRecord> infoOf(const PlatformData& data, const std::vector<DWORD>& uins) {
  std::vector<testing_login::BasicInfoRecord> out;
  for (DWORD uin : uins)
    if (const Account* a = data.byUin(uin)) out.push_back(info(*a));
  return out;
}

// The asked fields of the user's profile, all in one packet (no cookie to go on with).
QByteArray profileReply(const Account* user, const QByteArray& body) {
  if (!user) return testing_login::FailureReply(1, u"no such user"_s);
  // The body holds a cookie with its length in a word, a byte counting the fields, then one word
  // for each field id. A count of 2 is thus followed by 4 bytes of ids.
  BodyReader reader(body);
  (void)reader.bytes(reader.word());  // the cookie of a follow-up packet
  std::vector<WORD> asked(reader.byte());
  for (WORD& id : asked) id = reader.word();
  // Checked once after all the reads, before any of the values are used for the reply.
  if (!reader.ok()) return testing_login::FailureReply(1, u"bad request"_s);
  return testing_login::RichFetchReply({}, ProfileFields(*user, asked));
}

}  // namespace

// Returns true once a reply has been sent. It returns false, with nothing sent, when the user has
// no account or the command is not one handled here.
bool ContactsArea::handle(PlatformServer& server, Session& session, const Request& request) {
  const Account* self = server.data().byUin(session.uin);
  if (!self) return false;
  const WORD command = request.header.cmd;
  const WORD sub = request.header.subCmd;
  // Code 0 with no message serves as the start of a successful reply. Some branches append their
  // data to it, others replace it whole, and a branch that does neither sends it as a bare
  // acknowledgement.
  QByteArray reply = testing_login::FailureReply(0, {});
  if (command == kBuddyListCommand && sub == kBuddyListSub) {
    std::vector<testing_login::BuddyRecord> buddies;
    // Every buddy is put in the default folder, which fits the empty folder list returned further
    // down.
    for (DWORD uin : self->buddies) buddies.push_back({uin, kDefaultFolder, 1});
    reply = testing_login::BuddyPageReply(0, 0, {}, buddies);
  } else if (command == kInfoCommand && sub == kAllBuddyInfoSub) {
    reply = testing_login::AllBuddyInfoReply(0, 1, {}, infoOf(server.data(), self->buddies));  // 1: records follow
  } else if (command == kInfoCommand && sub == kBasicInfoSub) {
    reply = testing_login::BasicInfoReply(0, {}, infoOf(server.data(), BodyReader(request.body).numbers()));
  } else if (command == kFolderCommand && sub == kFolderListSub) {
    reply = FakePresenceService::FolderPageReply(0, {}, {});  // only the default folder
  } else if (command == kInfoCommand && sub == kBlackListSub) {
    reply = FakePresenceService::BlackListPageReply(0, {}, {});
  } else if (command == kInfoCommand && sub == kVerificationSub) {
    // The kind belongs to the user being asked about, taken from toUin, not to the one asking.
    reply.append(char(verificationOf(request.header.toUin)));
    reply.append(char(0));  // no question
  } else if (command == kInfoCommand && sub == kSetVerificationSub) {
    BodyReader body(request.body);
    const BYTE kind = body.byte();
    // A short body or a kind above 3 changes nothing and is answered with a failure.
    if (!body.ok() || kind > kLastVerificationKind) {
      reply = testing_login::FailureReply(1, u"bad kind"_s);
    } else {
      // Stored under the session's own number, so users can set only their own kind. A later
      // setting replaces the earlier one.
      m_verification[session.uin] = kind;
      server.report(u"verification %1 %2"_s.arg(session.uin).arg(kind));
    }
  } else if (command == kInfoCommand && sub == kRemarkPageSub) {
    reply = testing_login::RemarkPageReply(0, 0, {}, {});  // no remarks
  } else if (command == kInfoCommand && sub == kRichInfoSub) {
    // An unknown user gives a null account, which profileReply turns into a failure.
    reply = profileReply(server.data().byUin(request.header.toUin), request.body);
  } else if (command == kLongNickCommand && sub == kFetchLongNickSub) {
    reply = testing_login::LongNickFetchReply({});  // no long nicknames
  } else if (command == kStatusCommand && sub == kBuddyStatusesSub) {
    testing_login::PutWord(reply, kStatusInterval);
    reply.append(char(0));  // no cookie: one page
    reply.append(statusList(server, self->buddies));
  } else if (command == kStatusCommand && sub == kOwnStatusSub) {
    reply.append(char(session.status));
    testing_login::PutDword(reply, 0);
    reply.append(char(1));
  } else if (command == kStatusCommand && sub == kChangeStatusSub) {
    BodyReader body(request.body);
    const BYTE status = body.byte();
    // A missing or zero status is ignored, yet the client still gets the plain acknowledgement.
    if (body.ok() && status != 0) {
      session.status = status;
      // The new status must be in the session first, because the push is built from it. Buddies
      // are told before the requester gets its reply.
      announceStatus(server, session);
    }
  } else if (command == kStatusCommand && sub == kMemberStatusesSub) {
    // Same interval and list as for buddies, but without the cookie byte between them, and for the
    // numbers named in the body.
    testing_login::PutWord(reply, kStatusInterval);
    reply.append(statusList(server, BodyReader(request.body).numbers()));
  } else {
    return false;
  }
  server.reply(session, request, reply);
  return true;
}

// Users who have set nothing have no entry and get the default kind.
BYTE ContactsArea::verificationOf(DWORD uin) const {
  const auto found = m_verification.find(uin);
  return found == m_verification.end() ? kVerifyRequests : found->second;
}

void ContactsArea::signedIn(PlatformServer& server, Session& session) { announceStatus(server, session); }

// The push carries session.status as it stands, so the caller must have set the status that others
// should see.
void ContactsArea::signedOut(PlatformServer& server, Session& session) { announceStatus(server, session); }

// Goes by the receivers' buddy lists, not the user's own. If A lists B but B does not list A, a
// change by B reaches A, while a change by A does not reach B.
void ContactsArea::announceStatus(PlatformServer& server, const Session& session) {
  const QByteArray body = FakePresenceService::StatusPush({session.uin, session.status, 0, 1});
  for (Session* other : server.signedInSessions()) {
    const Account* account = server.data().byUin(other->uin);
    // The session itself is skipped, so users get no push about their own change even if they list
    // themselves.
    if (other == &session || !account) continue;
    if (std::find(account->buddies.begin(), account->buddies.end(), session.uin) != account->buddies.end())
      server.push(*other, kStatusPush, 0, body);
  }
}

}  // namespace platform_service
