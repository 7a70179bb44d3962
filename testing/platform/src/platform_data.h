// The demo platform the local service serves: accounts with their passwords, buddies, status
// and own stocks, channels and groups (with members, notice and lecture rooms) and discussions, read
// from a JSON data file. New areas add their own arrays; unknown keys are ignored.
#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QDate>
#include <QString>

#include "port/types.h"

namespace platform_service {

// A stock in one of a user's own-stock folders (folder 1 is the default one).
struct OwnStock {
  DWORD folder = 1;
  DWORD marketType = 0;
  QString code;
};

struct Account {
  QString account;  // what the user types, lower case
  DWORD uin = 0;
  QString name;
  QByteArray digest;  // MD5 of the password as the client digests it
  std::vector<DWORD> buddies;
  BYTE face = 0;
  std::vector<OwnStock> ownStocks;
  // The profile the user gave; 0 or a null date where nothing was given.
  BYTE gender = 0;  // 1 male, 2 female
  QDate birthday;
  DWORD city = 0;  // a city's code in the area table
};

// The group folders every user has: type 1 lists the groups the user created, type 2 the
// groups the user joined.
struct Channel {
  DWORD id = 0;
  QString name;
  BYTE type = 1;
};

struct Room {
  DWORD id = 0;
  QString name;
};

struct Group {
  DWORD id = 0;
  QString name;
  DWORD owner = 0;
  std::vector<DWORD> members;
  QString notice;
  std::vector<Room> rooms;
  // Members with a role besides the owner (gifts go to those with a role).
  std::vector<DWORD> managers;
};

// A gift of the gift page's catalogue, priced in the platform's currency.
struct Gift {
  DWORD id = 0;
  QString name;
  DWORD price = 0;
};

struct Discussion {
  DWORD id = 0;
  QString name;
  DWORD owner = 0;
  std::vector<DWORD> members;
};

// A stock of the stock servers' reference list; prices in thousandths.
struct DemoStock {
  DWORD index = 0;
  DWORD marketType = 0;
  QString code;
  QString name;
  QString spell;
  DWORD preClose = 0;
};

struct PlatformData {
  std::vector<Account> accounts;
  std::vector<DemoStock> stocks;
  std::vector<Channel> channels;
  std::vector<Group> groups;
  std::vector<Discussion> discussions;
  std::vector<Gift> gifts;
  // What every account holds of the platform's currency when the service starts.
  DWORD giftBalance = 0;

  const Account* byAccount(const QString& account) const;
  const Account* byUin(DWORD uin) const;
  bool areBuddies(DWORD uin, DWORD other) const;
  // Lists the two accounts in each other's buddies (once); false when either is unknown.
  bool befriend(DWORD uin, DWORD other);
  // The discussion is no more; false when there was none of that number.
  bool dissolve(DWORD discussion);
  // `uin` is no member of the group any more; false when it was none.
  bool leave(DWORD group, DWORD uin);
  // The groups and discussions `uin` belongs to.
  std::vector<const Group*> groupsOf(DWORD uin) const;
  std::vector<const Discussion*> discussionsOf(DWORD uin) const;
  const Group* group(DWORD id) const;
  const Discussion* discussion(DWORD id) const;
  const Gift* gift(DWORD id) const;
  // The channel a group is listed under for `uin`: created or joined; 0 without one.
  DWORD channelOf(const Group& group, DWORD uin) const;
};

// The password digest the client sends: MD5 of at most the first 32 bytes of the password in
// code page 936.
QByteArray PasswordDigest(const QString& password);

// Reads the data file; the reason in `error` when it cannot be read or a record is broken.
std::optional<PlatformData> LoadPlatformData(const QString& path, QString* error);

}  // namespace platform_service
