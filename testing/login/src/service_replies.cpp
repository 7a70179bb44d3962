#include "testing/login/service_replies.h"

namespace testing_login {
namespace {

void dword(QByteArray& out, DWORD v) {
  const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  out.append(bytes, 4);
}
void word(QByteArray& out, WORD v) {
  const char bytes[2] = {char(v >> 8), char(v)};
  out.append(bytes, 2);
}
void text(QByteArray& out, const QString& value) {
  out.append(value.toUtf8());
  out.append('\0');
}

}  // namespace

QByteArray FailureReply(DWORD code, const QString& message) {
  QByteArray body;
  dword(body, code);
  text(body, message);
  return body;
}

QByteArray BuddyPageReply(DWORD serverTimeStamp, BYTE more, const QByteArray& cookie,
                          const std::vector<BuddyRecord>& buddies) {
  QByteArray body = FailureReply(0, {});
  dword(body, serverTimeStamp);
  body.append(char(more));
  body.append(char(cookie.size()));
  body.append(cookie);
  word(body, WORD(buddies.size()));
  for (const BuddyRecord& b : buddies) {
    dword(body, b.uin);
    dword(body, 0);
    dword(body, b.folder);
    body.append(char(b.type));
  }
  return body;
}

QByteArray ChannelListReply(const QString& groupBoxUrl, const std::vector<ChannelRecord>& channels) {
  QByteArray body = FailureReply(0, {});
  text(body, groupBoxUrl);
  word(body, WORD(channels.size()));
  for (const ChannelRecord& c : channels) {
    dword(body, c.channel);
    text(body, c.name);
    body.append(char(1));
    dword(body, 0);
    dword(body, 0);
  }
  return body;
}

QByteArray GroupListReply(const std::vector<GroupRecord>& groups) {
  QByteArray body = FailureReply(0, {});
  word(body, WORD(groups.size()));
  for (const GroupRecord& g : groups) {
    dword(body, g.channel);
    dword(body, g.group);
    text(body, g.name);
    dword(body, g.owner);
    dword(body, g.head);
    dword(body, 0);
    body.append(char(0));
    dword(body, g.priority);
  }
  return body;
}

QByteArray DiscussListReply(const std::vector<DiscussRecord>& discussions) {
  QByteArray body = FailureReply(0, {});
  word(body, WORD(discussions.size()));
  for (const DiscussRecord& d : discussions) {
    dword(body, d.id);
    text(body, d.name);
    body.append(char(d.owner));
    dword(body, d.seq);
  }
  return body;
}

QByteArray TicketReply(DWORD code, const QString& message, const QByteArray& ticket, DWORD nextInterval) {
  QByteArray body = FailureReply(code, message);
  body.append(ticket);
  body.append('\0');
  dword(body, nextInterval);
  return body;
}

}  // namespace testing_login
