/*
 * Builds the bodies of service replies field by field. Each body opens with the return code and
 * message that FailureReply writes; the list replies pass 0 and an empty message there, then add a
 * count and that many records. The fields carry no tags, so a reader finds them by position and
 * the order of the writes is the format.
 */
#include "testing/login/service_replies.h"

#include "testing/login/reply_writer.h"

namespace testing_login {

QByteArray FailureReply(DWORD code, const QString& message) {
  QByteArray body;
  PutDword(body, code);
  PutText(body, message);
  return body;
}

// The cookie's length goes out as one byte and the buddy count as a WORD, so they must stay within
// 255 and 65535. An empty cookie leaves just its zero length.
QByteArray BuddyPageReply(DWORD serverTimeStamp, BYTE more, const QByteArray& cookie,
                          const std::vector<BuddyRecord>& buddies) {
  QByteArray body = FailureReply(0, {});
  PutDword(body, serverTimeStamp);
  body.append(char(more));
  body.append(char(cookie.size()));
  body.append(cookie);
  PutWord(body, WORD(buddies.size()));
  for (const BuddyRecord& b : buddies) {
    PutDword(body, b.uin);
    // A fixed zero that keeps folder and type at their positions in the record.
    PutDword(body, 0);
    PutDword(body, b.folder);
    body.append(char(b.type));
  }
  return body;
}

QByteArray ChannelListReply(const QString& groupBoxUrl, const std::vector<ChannelRecord>& channels) {
  QByteArray body = FailureReply(0, {});
  PutText(body, groupBoxUrl);
  PutWord(body, WORD(channels.size()));
  for (const ChannelRecord& c : channels) {
    PutDword(body, c.channel);
    PutText(body, c.name);
    body.append(char(c.type));
    PutDword(body, 0);
    PutDword(body, 0);
  }
  return body;
}

QByteArray GroupListReply(const std::vector<GroupRecord>& groups) {
  QByteArray body = FailureReply(0, {});
  PutWord(body, WORD(groups.size()));
  for (const GroupRecord& g : groups) {
    PutDword(body, g.channel);
    PutDword(body, g.group);
    PutText(body, g.name);
    PutDword(body, g.owner);
    PutDword(body, g.head);
    PutDword(body, 0);
    body.append(char(g.member));
    PutDword(body, g.priority);
  }
  return body;
}

QByteArray DiscussListReply(const std::vector<DiscussRecord>& discussions) {
  QByteArray body = FailureReply(0, {});
  PutWord(body, WORD(discussions.size()));
  for (const DiscussRecord& d : discussions) {
    PutDword(body, d.id);
    PutText(body, d.name);
    body.append(char(d.owner));
    PutDword(body, d.seq);
  }
  return body;
}

QByteArray TicketReply(DWORD code, const QString& message, const QByteArray& ticket, DWORD nextInterval) {
  QByteArray body = FailureReply(code, message);
  body.append(ticket);
  // No length precedes the ticket, so this zero byte marks its end and the ticket must not contain
  // one.
  body.append('\0');
  PutDword(body, nextInterval);
  return body;
}

}  // namespace testing_login
