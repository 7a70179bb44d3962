/*
 * Answers command 19 from the service's data: sub-command 6 lists the discussions held for the
 * asking user, sub-command 2 gives one discussion's name and members. Other requests return false
 * with nothing sent.
 */
#include "discussions_area.h"

#include "testing/login/reply_writer.h"
#include "testing/login/service_replies.h"

namespace platform_service {

namespace {

constexpr WORD kDiscussCommand = 19;
constexpr WORD kInfoSub = 2;
constexpr WORD kListSub = 6;
constexpr DWORD kDiscussSeq = 1;
constexpr BYTE kOwnerFlag = 1;

// Success opens with the same head as a refusal, with code 0 and no text. The member count goes
// before the entries, each a number and a flag byte that is 1 for the owner and 0 for the rest.
QByteArray discussionInfo(const Discussion& d) {
  QByteArray out = testing_login::FailureReply(0, {});
  testing_login::PutDword(out, 0);  // flag
  testing_login::PutText(out, d.name);
  testing_login::PutWord(out, WORD(d.members.size()));
  for (DWORD uin : d.members) {
    testing_login::PutDword(out, uin);
    out.append(char(uin == d.owner ? kOwnerFlag : 0));
  }
  return out;
}

}  // namespace

bool DiscussionsArea::handle(PlatformServer& server, Session& session, const Request& request) {
  if (request.header.cmd != kDiscussCommand) return false;
  QByteArray reply;
  if (request.header.subCmd == kListSub) {
    std::vector<testing_login::DiscussRecord> list;
    for (const Discussion* d : server.data().discussionsOf(session.uin))
      list.push_back({d->id, d->name, BYTE(d->owner == session.uin), kDiscussSeq});
    reply = testing_login::DiscussListReply(list);
  } else if (request.header.subCmd == kInfoSub) {
    // The header's toUin carries the discussion's id here, not a user's number.
    const Discussion* d = server.data().discussion(request.header.toUin);
    reply = d ? discussionInfo(*d) : testing_login::FailureReply(0xA0004, {});
  } else {
    return false;
  }
  server.reply(session, request, reply);
  return true;
}

}  // namespace platform_service
