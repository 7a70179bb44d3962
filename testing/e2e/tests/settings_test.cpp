// The settings window as a user reaches it: its general page shows the user's own profile as
// the service holds it; from the main window's settings button, one setting changed on each
// page of its list and confirmed with OK shows so again when the window opens anew and after a
// restart. The verification kind is the service's; the rest is the client's.
#include <vector>

#include "client_fixture.h"
#include "scenario_controls.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

// The page list's place in the window and the height of its rows, the first row at its top.
constexpr QPoint kPageListTop{3, 36};
constexpr int kPageRowHeight = 30;
constexpr int kPageRowMiddle = 70;
// The main window's own name, kept out of sight; it follows the own record.
constexpr int kOwnName = 6036;

// The general page's read-only view of Alice's profile in the demo data: the text or the choice
// each control shows. Her gender is the second radio button.
struct ProfileBox {
  int id;
  const char* key;
  const char16_t* shown;
};
const std::vector<ProfileBox> kAliceProfile = {
    {3856, "edit", u"Alice Wang"}, {3626, "edit", u"10001"},    {3651, "edit", u"alice"},
    {3874, "edit", u"马"},         {3875, "edit", u"白羊座"},   {3865, "choice", u"03"},
    {3866, "choice", u"25"},       {3868, "choice", u"浙江省"}, {3736, "choice", u"杭州市"},
};
constexpr int kMale = 3859;
constexpr int kFemale = 3861;

// A setting changed on a page: a single id is a check box, flipped; more ids are a row of
// radio buttons, and the first one not checked is chosen. The voice switches live in the audio
// devices for the run of the program, so they are not looked for after a restart.
struct PageChange {
  int page;
  std::vector<int> ids;
  const char* what;
  bool keptAcrossRestart = true;
};

const std::vector<PageChange> kChanges = {
    {0, {3753}, "general: keep the main window on top"},
    {0, {3729}, "general: the chat windows' sidebar"},
    {1, {3764, 3765, 3766}, "verification: who may add the user"},
    {2, {3769, 3768}, "hot keys: the key that sends"},
    {3, {3791}, "sounds: all sounds off"},
    {4, {3725}, "status: busy while a program runs full screen"},
    {5, {3722}, "file transfer: keep received files"},
    {6, {3894}, "voice: echo cancelling", false},
};

class ClientSettingsTest : public ClientTest {
 protected:
  const QString settings = u"系统设置"_s;

  ::testing::AssertionResult openSettings() {
    m_client.click(mainWindow(), kSettingsButton);
    if (!m_client.waitUntil([&] { return m_client.isShown(settings); }))
      return ::testing::AssertionFailure() << "the settings window does not open";
    // In front even of a main window kept on top.
    return inFrontAndReachable(m_client, settings);
  }
  ::testing::AssertionResult showPage(const PageChange& change) {
    const QPoint row = kPageListTop + QPoint(kPageRowMiddle, change.page * kPageRowHeight + kPageRowHeight / 2);
    m_client.clickAt(settings, row);
    if (!m_client.waitUntil([&] { return m_client.control(settings, change.ids.front())[u"visible"_s].toBool(); }))
      return ::testing::AssertionFailure() << "page " << change.page << " does not show: " << change.what;
    return ::testing::AssertionSuccess();
  }
  bool checked(int id) { return m_client.control(settings, id).value(u"checked"_s).toBool(); }
  void expectOwnProfile() {
    for (const ProfileBox& box : kAliceProfile)
      EXPECT_EQ(m_client.control(settings, box.id).value(QString::fromLatin1(box.key)).toString(),
                QString::fromUtf16(box.shown))
          << "control " << box.id;
    EXPECT_TRUE(checked(kFemale));
    EXPECT_FALSE(checked(kMale));
  }
  // Each setting's state once changed: the id checked afterwards and whether it is.
  std::vector<std::pair<int, bool>> changeEveryPage() {
    std::vector<std::pair<int, bool>> expected;
    for (const PageChange& change : kChanges) {
      if (const auto shown = showPage(change); !shown) {
        ADD_FAILURE() << shown.message();
        return expected;
      }
      int id = change.ids.front();
      for (const int candidate : change.ids)
        if (change.ids.size() > 1 && !checked(candidate)) {
          id = candidate;
          break;
        }
      const bool after = change.ids.size() > 1 || !checked(id);
      m_client.click(settings, id);
      EXPECT_TRUE(m_client.waitUntil([&] { return checked(id) == after; })) << change.what;
      expected.emplace_back(id, after);
    }
    return expected;
  }
  void expectKept(const std::vector<std::pair<int, bool>>& expected, bool restarted) {
    const char* when = restarted ? "after a restart" : "when the window opens anew";
    for (size_t i = 0; i < expected.size() && i < kChanges.size(); ++i) {
      if (restarted && !kChanges[i].keptAcrossRestart) continue;
      if (const auto shown = showPage(kChanges[i]); !shown) {
        ADD_FAILURE() << shown.message() << " " << when;
        return;
      }
      // Some pages ask the service for their setting as they open and show the answer when it
      // comes (who may add the user): look until the page shows what was kept.
      EXPECT_TRUE(m_client.waitUntil([&] { return checked(expected[i].first) == expected[i].second; }))
          << kChanges[i].what << " " << when;
    }
  }
};

TEST_F(ClientSettingsTest, OneSettingOnEveryPageConfirmedWithOkIsKept) {
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin}));
  // The page reads the own record when it opens: wait until the client holds it.
  ASSERT_TRUE(m_client.waitUntil([&] {
    return m_client.control(mainWindow(), kOwnName).value(u"text"_s).toString() == QString::fromUtf16(kAlice.name);
  })) << "the own record never arrives";
  ASSERT_TRUE(openSettings());
  expectOwnProfile();
  EXPECT_FALSE(m_client.control(settings, kApplyButton).value(u"enabled"_s).toBool());

  const auto expected = changeEveryPage();
  ASSERT_EQ(expected.size(), kChanges.size());
  EXPECT_TRUE(m_client.waitUntil([&] { return m_client.control(settings, kApplyButton).value(u"enabled"_s).toBool(); }))
      << "the changes do not enable Apply";
  m_client.click(settings, kOkButton);
  ASSERT_TRUE(m_client.waitUntil([&] { return !m_client.isShown(settings); }));
  EXPECT_TRUE(m_platform.waitForLine(u"verification %1 "_s.arg(kAlice.uin)))
      << "the verification kind does not reach the service";

  ASSERT_TRUE(openSettings());
  expectKept(expected, false);

  ASSERT_TRUE(quitFromMainMenu());
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin}));
  ASSERT_TRUE(openSettings());
  expectKept(expected, true);
}

}  // namespace
}  // namespace e2e
