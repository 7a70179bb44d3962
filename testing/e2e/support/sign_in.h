// Signing a demo user in through the real client's sign-in dialog, and the main window that
// follows: what the end-to-end scenarios and the start-up benchmark share.
#pragma once

#include <vector>

#include <QJsonArray>
#include <QString>

#include "support/client_process.h"

namespace e2e {

// The sign-in dialog's account and password boxes, and the main window's title.
inline constexpr int kAccountBox = 6001;
inline constexpr int kPasswordBox = 4658;
inline constexpr char16_t kMainWindow[] = u"Zorvik2012";

// The demo platform's users.
struct DemoUser {
  const char16_t* account;
  const char16_t* password;
  unsigned uin;
  const char16_t* name;
};
inline constexpr DemoUser kAlice{u"alice", u"alice123", 10001, u"Alice Wang"};
inline constexpr DemoUser kBob{u"bob", u"bob123", 10002, u"Bob Li"};
inline constexpr DemoUser kCarol{u"carol", u"carol123", 10003, u"Carol Zhang"};
// Nobody's buddy at the start.
inline constexpr DemoUser kDave{u"dave", u"dave123", 10004, u"Dave Chen"};
inline constexpr unsigned kDemoGroup = 50001;
inline constexpr unsigned kDemoDiscussion = 70001;

// Types the account and password into the sign-in dialog and presses Enter in the password box.
void SignIn(ClientProcess& client, const QString& account, const QString& password);

// Waits until the main window lists these users and groups, each with its text; `items` holds
// the list as last read.
[[nodiscard]] bool WaitUntilMainWindowLists(ClientProcess& client, const std::vector<unsigned>& ids, QJsonArray& items);

}  // namespace e2e
