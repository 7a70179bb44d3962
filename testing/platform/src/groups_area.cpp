/*
 * Answers the group queries from the service's data: channels, the user's groups, one group's
 * details, summaries of several, rooms and last login times. Who sits in which room is not part of
 * that data and is asked of the lecture area for each reply. Each branch only builds a reply, and
 * one shared call at the end sends it; unknown requests return false before that. Leaving a group
 * is a separate function that changes the membership and then notifies the user who left.
 */
#include "groups_area.h"

#include <algorithm>

#include <QDateTime>

#include "lecture_area.h"
#include "service_numbers.h"
#include "testing/login/fake_group_service.h"
#include "testing/login/reply_writer.h"
#include "testing/login/service_replies.h"

namespace platform_service {

namespace {

constexpr WORD kGroupInfoSub = 8;
constexpr WORD kGroupInfoSeqSub = 11;
constexpr WORD kGroupListInfoSub = 17;
constexpr WORD kChannelListSub = 30;
constexpr WORD kGroupListSub = 31;
constexpr WORD kRoomListSub = 33;
constexpr WORD kLastLoginTimeCommand = 0x306;
constexpr DWORD kInfoSeq = 1;
// The member flag of the owner and the managers: a role in the group.
constexpr DWORD kRoleFlag = 1;
constexpr BYTE kMemberFlag = 1;
constexpr WORD kMemberLeftPush = 0xFF08;
constexpr BYTE kLeftByOwnChoice = 2;

using testing_login::FakeGroupService;

// The owner gets the role flag even when missing from the managers' list, and owner and managers
// carry the same value, so the flag does not tell them apart.
QByteArray groupInfo(const Group& group, const LectureArea& lectures) {
  std::vector<FakeGroupService::Member> members;
  for (DWORD uin : group.members) {
    const bool role =
        uin == group.owner || std::find(group.managers.begin(), group.managers.end(), uin) != group.managers.end();
    members.push_back({uin, role ? kRoleFlag : 0, lectures.roomOf(group.id, uin)});
  }
  return FakeGroupService::GroupInfoReply(group.id, group.name, kInfoSeq, members, group.notice);
}

// Groups are looked up before anything is counted, because the count precedes the records and must
// match them. Unknown ids are dropped: of ids 5 and 9 with only 5 known, the count is 1.
QByteArray groupSummaries(const PlatformData& data, const std::vector<DWORD>& ids) {
  QByteArray out = FakeGroupService::Result(0);
  std::vector<const Group*> groups;
  for (DWORD id : ids)
    if (const Group* g = data.group(id)) groups.push_back(g);
  testing_login::PutWord(out, WORD(groups.size()));
  for (const Group* g : groups) {
    // Each record has a fixed order of fields. Those the service has no value for are still
    // written, as 0 or empty text, since leaving one out would shift the rest.
    testing_login::PutDword(out, g->id);
    testing_login::PutText(out, g->name);
    testing_login::PutDword(out, 0);  // face
    testing_login::PutDword(out, 0);  // own face
    testing_login::PutWord(out, WORD(g->members.size()));
    testing_login::PutDword(out, 0);  // class
    testing_login::PutDword(out, 0);  // creation time
    testing_login::PutText(out, {});  // introduction
    testing_login::PutDword(out, 0);  // option
    testing_login::PutDword(out, g->owner);
    testing_login::PutDword(out, 0);  // flag
  }
  return out;
}

}  // namespace

bool GroupsArea::handle(PlatformServer& server, Session& session, const Request& request) {
  const PlatformData& data = server.data();
  const WORD sub = request.header.subCmd;
  QByteArray reply;
  // This command is tested first because the next branch turns away everything but the group
  // command.
  if (request.header.cmd == kLastLoginTimeCommand) {
    reply = FakeGroupService::Result(0);
    const std::vector<DWORD> uins = BodyReader(request.body).numbers();
    testing_login::PutWord(reply, WORD(uins.size()));
    for (DWORD uin : uins) {
      testing_login::PutDword(reply, uin);
      // Every number asked for gets the present time, with no check that it has an account.
      testing_login::PutDword(reply, DWORD(QDateTime::currentSecsSinceEpoch()));
    }
  } else if (request.header.cmd != kGroupCommand) {
    return false;
  } else if (sub == kChannelListSub) {
    std::vector<testing_login::ChannelRecord> channels;
    for (const Channel& c : data.channels) channels.push_back({c.id, c.name, c.type});
    reply = testing_login::ChannelListReply({}, channels);
  } else if (sub == kGroupListSub) {
    std::vector<testing_login::GroupRecord> groups;
    // The channel is looked up for the asking user, so one group may stand under different
    // channels for different members.
    for (const Group* g : data.groupsOf(session.uin))
      groups.push_back({data.channelOf(*g, session.uin), g->id, g->name, g->owner, 0, 0, kMemberFlag});
    reply = testing_login::GroupListReply(groups);
  } else if (sub == kGroupInfoSub) {
    // For group requests the header's toUin holds the group's id.
    const Group* group = data.group(request.header.toUin);
    reply = group ? groupInfo(*group, m_lectures) : FakeGroupService::Result(1, QStringLiteral("no such group"));
  } else if (sub == kGroupInfoSeqSub) {
    // The same number that groupInfo() sends, whatever group is asked about, so the two replies
    // agree.
    reply = FakeGroupService::GroupInfoSeqReply(0, kInfoSeq);
  } else if (sub == kGroupListInfoSub) {
    reply = groupSummaries(data, BodyReader(request.body).numbers());
  } else if (sub == kRoomListSub) {
    std::vector<FakeGroupService::Room> rooms;
    // An unknown group gives an empty room list, not a failure as in the details request.
    if (const Group* group = data.group(request.header.toUin))
      for (const Room& r : group->rooms) rooms.push_back({r.id, r.name, m_lectures.membersIn(*group, r.id)});
    reply = FakeGroupService::RoomListReply(rooms);
  } else {
    return false;
  }
  server.reply(session, request, reply);
  return true;
}

// The result tells whether the membership ended, not whether a notice went out: a user who is not
// signed in leaves with true and no push. When server.leave() returns false, nothing is sent.
bool LeaveGroup(PlatformServer& server, DWORD uin, DWORD group) {
  if (!server.leave(group, uin)) return false;
  Session* member = server.sessionOf(uin);
  if (!member) return true;
  QByteArray notice;
  notice.append(char(0));  // group type
  testing_login::PutDword(notice, uin);
  // The leaver's number, this reason and the administrator's number go in a fixed order; with the
  // reason 2 the administrator is 0 and the closing text is empty.
  notice.append(char(kLeftByOwnChoice));
  testing_login::PutDword(notice, 0);  // no administrator
  testing_login::PutText(notice, QString());
  server.push(*member, kMemberLeftPush, group, notice);
  return true;
}

}  // namespace platform_service
