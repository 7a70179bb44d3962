/*
 * Handles buddy requests between two users. An add is refused, takes effect at once or is stored
 * in m_asked, depending on the checks and the target's verification setting. The target's answer
 * takes the stored entry out, then befriends the two or passes on the refusal. Outcomes reach
 * signed-in users through notify, and signedIn tells a target again of the requests still waiting.
 */
#include "relations_area.h"

#include "contacts_area.h"
#include "testing/login/fake_presence_service.h"
#include "testing/login/service_replies.h"

using namespace Qt::StringLiterals;

namespace platform_service {

namespace {

constexpr WORD kRelationCommand = 11;
constexpr WORD kAddSub = 0;
constexpr WORD kAnswerSub = 1;
constexpr WORD kBuddyNotice = 0xFF05;
constexpr DWORD kDefaultFolder = 1;

// The notices' kinds, as the receiver reads them.
constexpr BYTE kNoticeAdded = 1;     // the receiver added the sender
constexpr BYTE kNoticeAsks = 2;      // the sender asks to be the receiver's buddy
constexpr BYTE kNoticeAccepted = 3;  // the sender accepted the receiver's request
constexpr BYTE kNoticeRefused = 4;   // the sender refused it, with a reason
constexpr BYTE kNoticeAddedYou = 5;  // the sender added the receiver

constexpr BYTE kAddsAnybody = 0;
constexpr BYTE kAddsNobody = 2;

constexpr DWORD kRefused = 1;

QByteArray done() { return testing_login::FailureReply(0, {}); }
QByteArray refused(const QString& why) { return testing_login::FailureReply(kRefused, why); }

// Tells `to` (when signed in) a buddy notice from `from`, naming the sender.
void notify(PlatformServer& server, DWORD to, DWORD from, BYTE kind, DWORD folder, const QString& message) {
  // A notice to a signed-out receiver is dropped, not stored. Only a waiting request is told
  // later, because m_asked still holds it.
  Session* receiver = server.sessionOf(to);
  const Account* sender = server.data().byUin(from);
  if (!receiver || !sender) return;
  server.push(*receiver, kBuddyNotice, from,
              testing_login::FakePresenceService::BuddyNotice(from, kind, folder, message, sender->name));
}

}  // namespace

bool RelationsArea::handle(PlatformServer& server, Session& session, const Request& request) {
  if (request.header.cmd != kRelationCommand) return false;
  const WORD sub = request.header.subCmd;
  if (sub != kAddSub && sub != kAnswerSub) return false;
  // Only signed-in sessions get here: the sender is the session's user.
  const DWORD other = request.header.toUin;
  // add and answer push their notices while they build the reply, so a notice to the session
  // itself arrives before the reply.
  server.reply(session, request,
               sub == kAddSub ? add(server, session, other, request) : answer(server, session, other, request));
  return true;
}

QByteArray RelationsArea::add(PlatformServer& server, const Session& session, DWORD target, const Request& request) {
  BodyReader body(request.body);
  const QString message = QString::fromUtf8(body.text());
  const Asked asked{message, body.dword()};
  const QString what = u"add %1 %2"_s.arg(session.uin).arg(target);
  // The first check that fails gives the reason, and nothing has changed by then. The target must
  // be known to exist before its setting is asked for.
  QString refusal;
  if (!body.ok())
    refusal = u"broken request"_s;
  else if (!server.data().byUin(target))
    refusal = u"no such user"_s;
  else if (target == session.uin)
    refusal = u"cannot add oneself"_s;
  else if (server.data().areBuddies(session.uin, target))
    refusal = u"already a buddy"_s;
  else if (m_contacts.verificationOf(target) == kAddsNobody)
    refusal = u"adds nobody"_s;
  if (!refusal.isEmpty()) {
    server.report(what + u" refused"_s);
    return refused(refusal);
  }
  // A setting other than anybody or nobody falls through to a stored request.
  if (m_contacts.verificationOf(target) == kAddsAnybody) {
    (void)server.befriend(session.uin, target);
    server.report(what + u" added"_s);
    // The adder's notice carries the folder it chose; the added user chose none and gets the
    // default.
    notify(server, session.uin, target, kNoticeAdded, asked.folder, {});
    notify(server, target, session.uin, kNoticeAddedYou, kDefaultFolder, {});
    return done();
  }
  // A request asked again replaces the earlier one and is told again.
  m_asked[{session.uin, target}] = asked;
  server.report(what + u" asked"_s);
  askTarget(server, session.uin, target, asked);
  return done();
}

QByteArray RelationsArea::answer(PlatformServer& server, const Session& session, DWORD requester,
                                 const Request& request) {
  BodyReader body(request.body);
  // Any byte other than 1 is a refusal.
  const bool accept = body.byte() == 1;
  const QString reason = QString::fromUtf8(body.text());
  const DWORD folder = body.dword();
  // The key is requester first, as add stored it: when 100 asked 200, the answer from 200 looks up
  // {100, 200}. Without an entry nobody can accept a request that was not made.
  const auto asked = m_asked.find({requester, session.uin});
  if (!body.ok() || asked == m_asked.end()) {
    server.report(u"answer %1 %2 refused"_s.arg(session.uin).arg(requester));
    return refused(u"no such request"_s);
  }
  // Copied out first, as erasing the entry ends the iterator. With the entry gone, a second answer
  // is refused.
  const DWORD requesterFolder = asked->second.folder;
  m_asked.erase(asked);
  if (!accept) {
    server.report(u"answer %1 %2 refuse"_s.arg(session.uin).arg(requester));
    notify(server, requester, session.uin, kNoticeRefused, kDefaultFolder, reason);
    return done();
  }
  (void)server.befriend(requester, session.uin);
  server.report(u"answer %1 %2 accept"_s.arg(session.uin).arg(requester));
  // Each side's notice carries the folder that side chose, the requester's having waited in
  // m_asked.
  notify(server, requester, session.uin, kNoticeAccepted, requesterFolder, {});
  notify(server, session.uin, requester, kNoticeAdded, folder, {});
  return done();
}

void RelationsArea::askTarget(PlatformServer& server, DWORD requester, DWORD target, const Asked& asked) {
  notify(server, target, requester, kNoticeAsks, kDefaultFolder, asked.message);
}

// The map is ordered by requester, so finding a target's requests means walking all of it. Entries
// stay in place and are told again at each sign-in until answered.
void RelationsArea::signedIn(PlatformServer& server, Session& session) {
  for (const auto& [who, asked] : m_asked)
    if (who.second == session.uin) askTarget(server, who.first, who.second, asked);
}

}  // namespace platform_service
