// The fixture of the end-to-end tests: the real client zv, with the shipped configuration
// and modules, in a home of its own, against the local platform service across the socket,
// driven through its windows. Every test fails when a module looked up a service, object or
// extension that the shipped configuration does not declare.
#pragma once

#include <gtest/gtest.h>

#include <QJsonObject>

#include "support/client_process.h"
#include "support/sign_in.h"
#include "testing/e2e/platform_process.h"
#include "testing/e2e/test_home.h"

namespace e2e {

// Control ids of the windows the tests drive (the sign-in boxes: support/sign_in.h).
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
inline constexpr char16_t kBoxTitle[] = u"提示";

// The texts of the messages a user's history keeps under `aspect` (MsgAspect) in the record
// list `key` (the buddy, group or discussion) from `sender`; empty until the file is written.
QStringList storedMessages(const TestHome& home, unsigned owner, const char16_t* aspect, unsigned key, unsigned sender);

// The texts drawn on one line with `first` in the window `window`'s control `id` (or the
// shown windows inside it): what the window that drew `first` drew at the same top, left to
// right, `first` among them; empty when nothing there drew `first`. A row of an owner-drawn
// list, for instance.
QStringList drawnLine(ClientProcess& client, const QString& window, int id, const QString& first);

// The first shown top-level window of that title as the probe reads it ("x", "y", "w", "h",
// "minimized", "blocked", "on-top", "owner"); empty while none is shown.
QJsonObject shownWindow(ClientProcess& client, const QString& title);
// The shown window of that title can be reached: no modal window holds back its input, and it
// is above every other shown window kept on top (it stays on top itself or belongs to it).
::testing::AssertionResult inFrontAndReachable(ClientProcess& client, const QString& title);

class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QString loginWindow() const { return QString::fromUtf16(kLoginWindow); }
  QString mainWindow() const { return QString::fromUtf16(kMainWindow); }

  // Starts a client in `home` and waits for its sign-in dialog.
  void startClient(ClientProcess& client, const TestHome& home);
  void startClient() { startClient(m_client, m_home); }
  // Types the account and password and presses Enter in the password box.
  void signIn(ClientProcess& client, const QString& account, const QString& password);
  void signIn(const QString& account, const QString& password) { signIn(m_client, account, password); }
  void signIn(ClientProcess& client, const DemoUser& user) {
    signIn(client, QString::fromUtf16(user.account), QString::fromUtf16(user.password));
  }
  void signIn(const DemoUser& user) { signIn(m_client, user); }
  // Waits until the main window lists these users and groups.
  ::testing::AssertionResult mainWindowLists(ClientProcess& client, const std::vector<unsigned>& ids);
  ::testing::AssertionResult mainWindowLists(const std::vector<unsigned>& ids) {
    return mainWindowLists(m_client, ids);
  }
  // Double-clicks the contact in the main window's contact list and waits for its chat window.
  ::testing::AssertionResult openChat(ClientProcess& client, unsigned id, const QString& window);
  // The sign-in dialog shows its input controls (not the signing-in animation).
  ::testing::AssertionResult dialogReadyForInput();
  // Waits for a box saying `text`, then closes it with OK.
  ::testing::AssertionResult boxSays(const QString& text);
  // The sign-in requests (command 1, the first) the service received so far.
  int signInRequests();
  // Quits the client through its main menu and waits until it has ended.
  ::testing::AssertionResult quitFromMainMenu();

  // Fails the test on look-ups the shipped configuration does not declare in a client's log;
  // shows the log's end when the test failed.
  void checkLog(const TestHome& home, const char* who);
  // Fails the test when a window of the client showed the skin's key colour (magenta) at any
  // time the windows were listed, or shows it now.
  void checkKeyColour(ClientProcess& client, const char* who);

  TestHome m_home;
  PlatformProcess m_platform;
  ClientProcess m_client;
};

// Two clients at once, each in a home of its own, against the same service.
class TwoClientsTest : public ClientTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts both clients and signs `first` in on m_client, `second` on m_peer.
  void signInBoth(const DemoUser& first, const DemoUser& second);

  TestHome m_peerHome;
  ClientProcess m_peer;
};

}  // namespace e2e
