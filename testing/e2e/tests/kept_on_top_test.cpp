// A main window kept on top of the others ("主窗口总在最前") under a window manager (openbox, in
// the ctest entries under Xvfb) that keeps such a window above every window not its own: the
// settings and find windows the user opens from it open in front of it, what the user clicks
// in them stays in sight, and a click on them leaves them in front. Read from the screen, as
// the user sees it; the offscreen run has no stacking and skips.
#include "client_fixture.h"
#include "on_screen.h"
#include "scenario_controls.h"
#include "support/x_pointer.h"
#include "support/x_screen.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

// The general page's check box "主窗口总在最前".
constexpr int kKeepOnTop = 3753;
// The middle of the tab of contacts, the first tab of the find window's tab row.
constexpr QPoint kContactTabMiddle{44, 15};

class KeptOnTopTest : public ClientTest {
 protected:
  const QString settings = u"系统设置"_s;
  const QString find = u"查找联系人/群"_s;

  QPoint middleOf(const QString& window, int id) { return placeOnScreen(m_client, window, id).center(); }
  // Clicks the main window's button `id` with the X server's pointer and waits for `window`.
  ::testing::AssertionResult openFromMainWindow(int id, const QString& window) {
    m_pointer.Click(middleOf(mainWindow(), id));
    if (m_client.waitUntil([&] { return m_client.isShown(window); })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << window.toStdString() << " does not open";
  }
  // Whether the main window is kept on top of the others now.
  bool keptOnTop() { return shownWindow(m_client, mainWindow())[u"on-top"_s].toBool(); }

  XPointer m_pointer;
  XScreen m_screen;
};

TEST_F(KeptOnTopTest, SettingsAndFindOpenInFrontOfTheMainWindow) {
  if (qEnvironmentVariable("ZV_E2E_PLATFORM") != u"xcb"_s) GTEST_SKIP() << "stacking needs an X server";
  ASSERT_TRUE(m_pointer.ok() && m_screen.ok()) << "no X server with the XTEST extension";
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin}));
  ASSERT_TRUE(shownOnScreen(m_client, m_screen, mainWindow()));

  // The user keeps the main window on top from the general page of the settings.
  ASSERT_TRUE(openFromMainWindow(kSettingsButton, settings));
  ASSERT_TRUE(placeOnScreen(m_client, settings).intersects(placeOnScreen(m_client, mainWindow())))
      << "the settings window does not overlap the main window: nothing to stack";
  EXPECT_TRUE(shownOnScreen(m_client, m_screen, settings));
  m_pointer.Click(middleOf(settings, kKeepOnTop));
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.control(settings, kKeepOnTop)[u"checked"_s].toBool(); }));
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.control(settings, kApplyButton)[u"enabled"_s].toBool(); }));
  m_pointer.Click(middleOf(settings, kApplyButton));
  ASSERT_TRUE(m_client.waitUntil([&] { return keptOnTop(); })) << "the main window is not kept on top";
  EXPECT_TRUE(shownOnScreen(m_client, m_screen, settings, kKeepOnTop)) << "the check box went out of sight";
  EXPECT_TRUE(shownOnScreen(m_client, m_screen, settings));
  m_pointer.Click(middleOf(settings, kOkButton));
  ASSERT_TRUE(m_client.waitUntil([&] { return !m_client.isShown(settings); }));

  // Opened again from the main window kept on top, and clicked: the check box flips back and
  // forth (the window manager has taken each click once the window has).
  ASSERT_TRUE(openFromMainWindow(kSettingsButton, settings));
  EXPECT_TRUE(shownOnScreen(m_client, m_screen, settings));
  for (const bool checked : {false, true}) {
    m_pointer.Click(middleOf(settings, kKeepOnTop));
    ASSERT_TRUE(
        m_client.waitUntil([&] { return m_client.control(settings, kKeepOnTop)[u"checked"_s].toBool() == checked; }));
    EXPECT_TRUE(shownOnScreen(m_client, m_screen, settings)) << "a click put it behind the main window";
  }
  m_pointer.Click(middleOf(settings, kOkButton));
  ASSERT_TRUE(m_client.waitUntil([&] { return !m_client.isShown(settings); }));

  // The find window, opened on its tab of groups: a click shows its tab of contacts.
  ASSERT_TRUE(openFromMainWindow(kFindButton, find));
  ASSERT_TRUE(placeOnScreen(m_client, find).intersects(placeOnScreen(m_client, mainWindow())))
      << "the find window does not overlap the main window: nothing to stack";
  EXPECT_TRUE(shownOnScreen(m_client, m_screen, find));
  m_pointer.Click(placeOnScreen(m_client, find, kFindTabs).topLeft() + kContactTabMiddle);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.control(find, kExactFind)[u"visible"_s].toBool(); }))
      << "the click did not reach the find window";
  EXPECT_TRUE(shownOnScreen(m_client, m_screen, find)) << "a click put it behind the main window";
  EXPECT_TRUE(keptOnTop());
}

}  // namespace
}  // namespace e2e
