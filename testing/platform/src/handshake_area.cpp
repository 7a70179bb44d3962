/*
 * Relays a peer handshake step from one signed-in user to another. The request's header is turned
 * into a push header, the addressee's session is looked up, the sender is acknowledged, and then
 * the body goes on through the firewall.
 */
#include "handshake_area.h"

#include "direct_blocker.h"
#include "testing/login/fake_long_cnn_service.h"

using namespace Qt::StringLiterals;

namespace platform_service {

namespace {

constexpr DWORD kPassedOn = 0;
constexpr DWORD kNotSignedIn = 1;

}  // namespace

bool HandshakeArea::handle(PlatformServer& server, Session& session, const Request& request) {
  using testing_login::FakeLongCnnService;
  if (request.header.cmd != FakeLongCnnService::kCommand) return false;
  std::optional<CsPacket::Header> push = FakeLongCnnService::PushHeaderOf(request.header);
  if (!push) return false;  // not a handshake step: left unanswered
  // The sender is the session's user, whatever the header claims.
  push->fromUin = session.uin;
  Session* addressee = server.sessionOf(push->toUin);
  const QString what = u"handshake %1 %2 %3"_s.arg(request.header.subCmd).arg(session.uin).arg(push->toUin);
  // Without a session for the addressee nothing is pushed: the sender gets code 1 and the report
  // line ends in "undelivered".
  if (!addressee) {
    server.reply(session, request, FakeLongCnnService::AcknowledgementBody(kNotSignedIn, {}));
    server.report(what + u" undelivered"_s);
    return true;
  }
  server.reply(session, request, FakeLongCnnService::AcknowledgementBody(kPassedOn, {}));
  server.push(*addressee, *push, m_firewall.passOn(request.header.subCmd, request.body));
  server.report(what);
  return true;
}

}  // namespace platform_service
