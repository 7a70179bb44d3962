/*
 * Takes a client from choosing a server to being signed in, with the steps tied together by the
 * session. Pre-login stores a fresh code there, login checks the ticket against the account's
 * digest and that code, and success stores the ticket and a new session key before the server
 * signs the user in. A login therefore needs a pre-login on the same session first.
 */
#include "login_area.h"

#include <QDateTime>
#include <QRandomGenerator>

#include "service_numbers.h"
#include "testing/login/fake_login_service.h"
#include "testing/login/service_replies.h"

using namespace Qt::StringLiterals;

namespace platform_service {

namespace {

constexpr WORD kTicket = 20;
constexpr WORD kServerList = 21;  // the other servers of the platform: none here
constexpr DWORD kTicketInterval = 3600;
// On a little-endian machine this lies in memory as the bytes 7F 00 00 01.
constexpr DWORD kListedLoopback = 0x0100007F;  // 127.0.0.1 as the address lies in memory
constexpr DWORD kLoopbackSeen = 0x0100007F;    // sent big-endian, read back lowest byte first

// The refusals of command 3 and their server codes.
constexpr DWORD kNoSuchAccount = 0x80001;
constexpr DWORD kWrongPassword = 0x80005;

// Never empty, as even 0 gives "0", so an empty dynamicCode can stand for no code pending. Base 36
// writes 35 as "z" and 36 as "10".
QString freshCode() { return QString::number(QRandomGenerator::global()->generate(), 36); }

QByteArray randomBytes(int count) {
  QByteArray out(count, '\0');
  for (char& c : out) c = char(QRandomGenerator::global()->bounded(256));
  return out;
}

DWORD now() { return DWORD(QDateTime::currentSecsSinceEpoch()); }

}  // namespace

bool LoginArea::handle(PlatformServer& server, Session& session, const Request& request) {
  switch (request.header.cmd) {
    case kSelectServer:
      // The announced port may differ from the one listened on: main.cpp announces the fault
      // relay's port when there is one.
      server.replyPlain(request, testing_login::SelectServerReply(
                                     0, {}, 0, {}, {{kListedLoopback, server.announcedSessionPort(), 1}}));
      return true;
    case kPreLogin: {
      // A new pre-login replaces the code, so a ticket made with the earlier one no longer
      // matches.
      session.dynamicCode = freshCode().toLatin1();
      server.reply(session, request,
                   testing_login::PreLoginReply(0, server.upgradeKind(), server.upgradeUrl(),
                                                QString::fromLatin1(session.dynamicCode)),
                   testing_login::FakeLoginService::BodyKey(request.header.toUin, server.keyText()));
      return true;
    }
    case kLogin:
      login(server, session, request);
      return true;
    case kKeepAlive:
      server.reply(session, request, {});
      return true;
    case kServerList:
      server.replyPlain(request, testing_login::FailureReply(0, {}) + QByteArray(1, '\0'));
      return true;
    case kTicket:
      server.reply(session, request, testing_login::TicketReply(0, {}, randomBytes(16).toHex(), kTicketInterval));
      return true;
    default:
      return false;
  }
}

void LoginArea::login(PlatformServer& server, Session& session, const Request& request) {
  const QByteArray bodyKey = testing_login::FakeLoginService::BodyKey(request.header.toUin, server.keyText());
  BodyReader body(request.body);
  const QString account = testing_login::AccountText(body.text());
  const QByteArray ticket = body.text();
  const BYTE status = body.byte();
  // A body that cannot be read in full gets no answer, and the pending code stays as it was.
  if (!body.ok()) return;
  const Account* known = server.data().byAccount(account);
  if (!known) {
    server.report(u"refused %1 unknown"_s.arg(account));
    server.reply(session, request, testing_login::FailureReply(kNoSuchAccount, u"帐号不存在"_s), bodyKey);
    return;
  }
  // Without a pending code the login is refused whatever the ticket holds.
  if (session.dynamicCode.isEmpty() ||
      ticket != testing_login::LoginTicket(known->digest, QString::fromLatin1(session.dynamicCode))) {
    server.report(u"refused %1 password"_s.arg(account));
    server.reply(session, request, testing_login::FailureReply(kWrongPassword, u"密码错误"_s), bodyKey);
    return;
  }
  // A code serves for one successful sign-in; the next login on this session needs another
  // pre-login.
  session.dynamicCode.clear();
  // Kept for LectureArea, which hands it to the media server when the user starts or joins a
  // lesson.
  session.ticket = ticket;
  // The client takes the session key from this answer: nothing may be pushed to it before.
  session.key = randomBytes(16);
  // Sent under bodyKey, because the client learns session.key only by reading this answer.
  server.reply(session, request, testing_login::LoginReply(known->uin, now(), session.key, kLoopbackSeen, 0), bodyKey);
  // Status 0 signs in as 1; other values pass unchanged.
  server.signIn(session, known->uin, status == 0 ? 1 : status);
}

}  // namespace platform_service
