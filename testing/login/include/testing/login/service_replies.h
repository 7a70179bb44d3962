// Reply bodies of the account services' commands, as the login and service server codes
// them (numbers big-endian, texts UTF-8 ended by a zero byte): the buddy list pages (11/5),
// the channel (18/30), group (18/31) and discussion (19/6) lists, and tickets (20/0).
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "port/types.h"

namespace testing_login {

struct BuddyRecord {
  DWORD uin = 0;
  DWORD folder = 1;
  BYTE type = 1;
};
struct ChannelRecord {
  DWORD channel = 0;
  QString name;
  BYTE type = 1;  // 1: the groups the user created, 2: those the user joined
};
struct GroupRecord {
  DWORD channel = 0;
  DWORD group = 0;
  QString name;
  DWORD owner = 0;
  DWORD head = 0;
  DWORD priority = 0;
  BYTE member = 0;  // 1: the user is a member
};
struct DiscussRecord {
  DWORD id = 0;
  QString name;
  BYTE owner = 0;
  DWORD seq = 0;
};

// A return code and message only (what every command answers on a failure).
QByteArray FailureReply(DWORD code, const QString& message);
// One buddy list page; `more` is "cGet_flag".
QByteArray BuddyPageReply(DWORD serverTimeStamp, BYTE more, const QByteArray& cookie,
                          const std::vector<BuddyRecord>& buddies);
QByteArray ChannelListReply(const QString& groupBoxUrl, const std::vector<ChannelRecord>& channels);
QByteArray GroupListReply(const std::vector<GroupRecord>& groups);
QByteArray DiscussListReply(const std::vector<DiscussRecord>& discussions);
QByteArray TicketReply(DWORD code, const QString& message, const QByteArray& ticket, DWORD nextInterval);

}  // namespace testing_login
