// What the end-to-end scenarios and benchmarks know of the demo platform and the client's
// windows: the control ids they drive, the demo users, and the steps every scenario takes.
#pragma once

#include <QString>

#include "support/client_process.h"

namespace e2e {

// Control ids of the windows the tests drive.
inline constexpr int kAccountBox = 6001;
inline constexpr int kPasswordBox = 4658;
inline constexpr int kLoginButton = 6004;
inline constexpr int kPromptLine = 6279;
inline constexpr int kRememberPassword = 6007;
inline constexpr int kAutoLogin = 6008;
inline constexpr int kSigningInAnimation = 7310;
inline constexpr int kBoxText = 6093;
inline constexpr int kBoxOk = 1;
inline constexpr int kMainMenuButton = 6073;
inline constexpr int kMainMenuExit = 151;
inline constexpr int kMainTabs = 6014;
inline constexpr int kTabContacts = 101;
inline constexpr int kMainSubTabs = 60199;
inline constexpr int kSubTabDiscussions = 202;
inline constexpr char16_t kMainWindow[] = u"Zorvik2012";
inline constexpr char16_t kBoxTitle[] = u"提示";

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
void TypeSignIn(ClientProcess& client, const QString& account, const QString& password);
inline void TypeSignIn(ClientProcess& client, const DemoUser& user) {
  TypeSignIn(client, QString::fromUtf16(user.account), QString::fromUtf16(user.password));
}
// Double-clicks the contact in the main window's contact list and waits for its chat window;
// false when the entry is not shown or no such window opens.
[[nodiscard]] bool OpenChat(ClientProcess& client, unsigned id, const QString& window);

}  // namespace e2e
