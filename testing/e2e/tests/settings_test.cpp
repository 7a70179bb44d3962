// The settings window as a user reaches it: from the main window's settings button, switches
// flipped and confirmed with OK show so again when the window opens anew and after a restart.
#include "client_fixture.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

constexpr int kSettingsButton = 6074;
constexpr int kTopMostBox = 3753;      // kept in the main window's settings
constexpr int kChatSidebarBox = 3729;  // kept in the chat windows' settings
constexpr int kOkButton = 3674;
constexpr int kApplyButton = 3693;

class ClientSettingsTest : public ClientTest {
 protected:
  const QString settings = u"系统设置"_s;

  ::testing::AssertionResult openSettings() {
    m_client.click(mainWindow(), kSettingsButton);
    if (!m_client.waitUntil([&] { return m_client.isShown(settings); }))
      return ::testing::AssertionFailure() << "the settings window does not open";
    return ::testing::AssertionSuccess();
  }
  bool checked(int id) { return m_client.control(settings, id).value(u"checked"_s).toBool(); }
};

TEST_F(ClientSettingsTest, SwitchesConfirmedWithOkAreKept) {
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin}));
  ASSERT_TRUE(openSettings());
  const bool topMost = checked(kTopMostBox);
  const bool sidebar = checked(kChatSidebarBox);
  EXPECT_FALSE(m_client.control(settings, kApplyButton).value(u"enabled"_s).toBool());

  m_client.click(settings, kTopMostBox);
  m_client.click(settings, kChatSidebarBox);
  EXPECT_TRUE(m_client.waitUntil([&] { return m_client.control(settings, kApplyButton).value(u"enabled"_s).toBool(); }))
      << "the changes do not enable Apply";
  m_client.click(settings, kOkButton);
  ASSERT_TRUE(m_client.waitUntil([&] { return !m_client.isShown(settings); }));

  ASSERT_TRUE(openSettings());
  EXPECT_EQ(checked(kTopMostBox), !topMost);
  EXPECT_EQ(checked(kChatSidebarBox), !sidebar);

  ASSERT_TRUE(quitFromMainMenu());
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin}));
  ASSERT_TRUE(openSettings());
  EXPECT_EQ(checked(kTopMostBox), !topMost) << "lost with the restart";
  EXPECT_EQ(checked(kChatSidebarBox), !sidebar) << "lost with the restart";
}

}  // namespace
}  // namespace e2e
