#include "messages_area.h"

#include "testing/login/fake_message_service.h"
#include "testing/login/reply_writer.h"

using namespace Qt::StringLiterals;

namespace platform_service {

namespace {

constexpr WORD kBuddyMessage = 9;
constexpr WORD kBuddyMessagePush = 9;

}  // namespace

bool MessagesArea::handle(PlatformServer& server, Session& session, const Request& request) {
  if (request.header.cmd != kBuddyMessage) return false;
  const DWORD to = request.header.toUin;
  const QByteArray message = testing_login::FakeMessageService::BuddyMessageOf(request.body);
  QByteArray reply;
  testing_login::PutDword(reply, server.data().byUin(to) ? 0 : 1);
  server.reply(session, request, reply);
  deliver(server, session.uin, to, message);
  return true;
}

void MessagesArea::deliver(PlatformServer& server, DWORD from, DWORD to, const QByteArray& message) {
  if (!server.data().byUin(to)) return;
  server.report(u"message %1 %2"_s.arg(from).arg(to));
  if (Session* receiver = server.sessionOf(to))
    server.push(*receiver, kBuddyMessagePush, from, testing_login::FakeMessageService::BuddyMessagePush(message));
  else
    m_waiting[to].push_back({from, message});
}

void MessagesArea::signedIn(PlatformServer& server, Session& session) {
  const auto it = m_waiting.find(session.uin);
  if (it == m_waiting.end()) return;
  const std::vector<Waiting> waiting = std::move(it->second);
  m_waiting.erase(it);
  for (const Waiting& w : waiting)
    server.push(session, kBuddyMessagePush, w.from, testing_login::FakeMessageService::BuddyMessagePush(w.message));
}

}  // namespace platform_service
