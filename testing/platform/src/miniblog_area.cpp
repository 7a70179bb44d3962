/*
 * Answers a request for several users' current items with an item count of zero for each, or with
 * an error when the body is cut short.
 */
#include "miniblog_area.h"

#include "service_numbers.h"
#include "testing/login/fake_group_service.h"

namespace platform_service {

namespace {

using testing_login::FakeGroupService;

constexpr WORD kCurrentItemsCommand = 0x2565;

}  // namespace

bool MiniblogArea::handle(PlatformServer& server, Session& session, const Request& request) {
  if (request.header.cmd != kCurrentItemsCommand || request.header.subCmd != 0 || !session.signedIn()) return false;
  BodyReader body(request.body);
  (void)body.dword();  // always 1
  // With a count of 3 and only two numbers in the body, the third read fails and the loop stops;
  // the whole request then gets `kDataError`, not a partial list.
  const DWORD count = body.dword();
  std::vector<DWORD> uins;
  // The count is the sender's word: read no further than the body goes.
  for (DWORD i = 0; i < count && body.ok(); ++i) uins.push_back(body.dword());
  if (!body.ok()) {
    server.reply(session, request, FakeGroupService::Result(kDataError));
    return true;
  }
  QByteArray reply = FakeGroupService::Result(0);
  FakeGroupService::PutDword(reply, DWORD(uins.size()));
  for (DWORD uin : uins) {
    FakeGroupService::PutDword(reply, uin);
    FakeGroupService::PutDword(reply, 0);  // no items
  }
  server.reply(session, request, reply);
  return true;
}

}  // namespace platform_service
