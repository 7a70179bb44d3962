// The service announces a new version at sign-in: the client starts the upgrade program in the
// background, which fetches the version list and the module from the service's https server
// and leaves the installation for the next start. At that start the client hands it to the
// upgrade program and ends; the module is installed and the client starts again. The client
// runs from an installation of its own, so the upgrade never writes into the build.
#include <QFile>
#include <QFileInfo>

#include "client_fixture.h"
#include "support/private_install.h"
#include "testing/event_loop.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

constexpr char16_t kVersion[] = u"9.9.0";

class ClientUpgradeTest : public ClientTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_home.ok());
    ASSERT_TRUE(m_platform.start(m_home, {}, {u"--upgrade"_s, QString::fromUtf16(kVersion)}));
  }
};

TEST_F(ClientUpgradeTest, AnAnnouncedVersionIsInstalledAtTheNextStartAndTheClientStartsAgain) {
  PrivateInstall install;
  ASSERT_TRUE(install.make()) << "the build cannot be linked into a folder of the test's";
  const QString marker = m_home.path(u"data/ZV/ZV/Temp/RKUpGradeNexInstall.tag"_s);
  const QString module = install.root() + u"/Data/upgrade-note.txt"_s;
  ASSERT_TRUE(m_client.start(m_home, install.program()));
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.isShown(loginWindow()); }));
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin}));

  ASSERT_TRUE(m_platform.waitForLine(u"fetch /version/list.zip"_s, 120000)) << "the version list is never fetched";
  ASSERT_TRUE(m_platform.waitForLine(u"fetch /version/upgrade-note.txt"_s, 120000)) << "the module is never fetched";
  ASSERT_TRUE(testing_support::runUntil([&] { return QFileInfo::exists(marker); }, 120000))
      << "no installation waits for the next start";
  EXPECT_FALSE(QFileInfo::exists(module)) << "installed while the client runs";

  ASSERT_TRUE(quitFromMainMenu());
  ASSERT_TRUE(m_client.startExpectingRestart(m_home, install.program()))
      << "the client does not hand the installation over, or is not started again";
  EXPECT_TRUE(m_client.waitUntil([&] { return m_client.isShown(loginWindow()); }))
      << "the restarted client shows no sign-in window";
  QFile installed(module);
  ASSERT_TRUE(installed.open(QIODevice::ReadOnly)) << "the module is not installed";
  EXPECT_EQ(installed.readAll(), "ZV " + QString::fromUtf16(kVersion).toUtf8() + '\n');
  EXPECT_FALSE(QFileInfo::exists(marker)) << "the installation still waits";
}

}  // namespace
}  // namespace e2e
