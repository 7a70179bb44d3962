// The settings window as a user reaches it: from the main window's settings button, a changed
// switch confirmed with OK is shown again when the window opens anew.
#include "client_fixture.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

constexpr int kSettingsButton = 6074;
constexpr int kTopMostBox = 3753;
constexpr int kOkButton = 3674;
constexpr int kApplyButton = 3693;

TEST_F(ClientTest, ASettingChangedInTheSettingsWindowIsKept) {
  const QString settings = u"系统设置"_s;
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin}));
  m_client.click(mainWindow(), kSettingsButton);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.isShown(settings); }));
  ASSERT_FALSE(m_client.control(settings, kTopMostBox).value(u"checked"_s).toBool());
  EXPECT_FALSE(m_client.control(settings, kApplyButton).value(u"enabled"_s).toBool());

  m_client.click(settings, kTopMostBox);
  EXPECT_TRUE(m_client.waitUntil([&] { return m_client.control(settings, kApplyButton).value(u"enabled"_s).toBool(); }))
      << "the change does not enable Apply";
  m_client.click(settings, kOkButton);
  ASSERT_TRUE(m_client.waitUntil([&] { return !m_client.isShown(settings); }));

  m_client.click(mainWindow(), kSettingsButton);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.isShown(settings); }));
  EXPECT_TRUE(m_client.control(settings, kTopMostBox).value(u"checked"_s).toBool());
}

}  // namespace
}  // namespace e2e
