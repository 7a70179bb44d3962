/*
 * Checks what the upgrade service would launch without launching it: the fixture swaps in a
 * starter that records each start, a flag in place of the running-copy check and a temporary
 * program folder. Orders go in through SetUpgradeInfo, and the tests read the outcome from the
 * written files, the recorded arguments and the return codes. XDG_DATA_HOME points into the same
 * temporary directory before the service is made, so its temp folder lies there as well.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "port/ini_file.h"
#include "port/local_server.h"
#include "services/auto_upgrade.h"
#include "shared/base_data.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace {

struct Start {
  QString program;
  QStringList arguments;
  bool hidden = false;
};

class AutoUpgradeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_oldDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", m_dir.filePath(u"data"_s).toUtf8());
    // The installation: <dir>/install with the program folder "bin" inside.
    ASSERT_TRUE(QDir().mkpath(programFolder()));
    m_upgrade = kernel::CAutoUpGrade::Make();
    m_upgrade->SetProgramFolderForTesting(programFolder());
    // Returning true reports a successful start, which StartUpgrader passes on as S_OK.
    m_upgrade->SetStarter([this](const QString& program, const QStringList& arguments, bool hidden) {
      m_starts.push_back({program, arguments, hidden});
      return true;
    });
    // Reads the member at each call, so a test can change the answer after SetUp.
    m_upgrade->SetRunningCopy([this] { return m_running; });
  }
  // A variable that was unset before comes back empty, which the XDG rules treat the same way.
  void TearDown() override { qputenv("XDG_DATA_HOME", m_oldDataHome); }

  QString programFolder() const { return m_dir.filePath(u"install/bin"_s); }
  void setOrder(DWORD type, const QString& url) {
    ComPtr<IBaseData> order;
    ASSERT_TRUE(BaseData::CreateData(order.Put()));
    order->SetDword(u"dwUpgradeType", type);
    order->SetStr(u"strURL", BaseData::Wide(url));
    ASSERT_EQ(m_upgrade->SetUpgradeInfo(order.get()), S_OK);
  }
  // Creates an empty file, or empties an existing one; for the marker and the garbage files only
  // their existence counts.
  static void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  QTemporaryDir m_dir;
  QByteArray m_oldDataHome;
  ComPtr<kernel::CAutoUpGrade> m_upgrade;
  std::vector<Start> m_starts;
  bool m_running = false;
};

TEST_F(AutoUpgradeTest, BackgroundOrderWritesSettingsAndStartsWithTheSixArguments) {
  EXPECT_TRUE(m_upgrade->TempFolder().startsWith(m_dir.filePath(u"data/ZV/ZV/Temp"_s)));
  EXPECT_TRUE(QDir(m_upgrade->TempFolder()).exists());
  setOrder(4, u"http://up.example/patch/v3.1.zip"_s);
  ASSERT_EQ(m_upgrade->SetEventWindow(0x8123), S_OK);
  ASSERT_EQ(m_upgrade->WriteInstallPath(), S_OK);
  ASSERT_EQ(m_upgrade->WriteUpgradeSettings(), S_OK);
  ASSERT_EQ(m_upgrade->StartUpgrader(TRUE), S_OK);

  ASSERT_EQ(m_starts.size(), 1u);
  EXPECT_EQ(m_starts[0].program, programFolder() + u"/renewkit"_s);
  EXPECT_TRUE(m_starts[0].hidden);
  const QStringList& args = m_starts[0].arguments;
  ASSERT_EQ(args.size(), 6);
  // The order is: a name, this process's id, the launch password, 1, the event window and the
  // mode. 0x8123 is 33059 in decimal. The first argument is compared with itself here, so the only
  // demand on it is the next line's: no slash.
  EXPECT_EQ(args.join(u' '), u"%1 %2 wtpz 1 33059 1"_s.arg(args[0], QString::number(port::GetCurrentProcessId())));
  EXPECT_FALSE(args[0].contains(u'/'));

  const auto ini = port::IniFile::Load(m_upgrade->TempFolder() + u"Renewkit.ini"_s);
  ASSERT_TRUE(ini);
  EXPECT_EQ(ini->Value(u"System"_s, u"PatchURL"_s), u"http://up.example/patch/v3.1.zip"_s);
  // The version is the last part of the URL's path.
  EXPECT_EQ(ini->Value(u"System"_s, u"PatchVer"_s), u"v3.1.zip"_s);
  EXPECT_EQ(ini->Value(u"System"_s, u"m_nFlag"_s), u"4"_s);
  // Order type 4 gives mode 1, the same value as the sixth argument above.
  EXPECT_EQ(ini->Value(u"System"_s, u"DUType"_s), u"1"_s);
  const auto installPath = port::IniFile::Load(m_upgrade->TempFolder() + u"RKInstallPath.dat"_s);
  ASSERT_TRUE(installPath);
  // The installation is the parent of the program folder, so "bin" is gone from the path.
  EXPECT_EQ(installPath->Value(u"System"_s, u"InstallPath"_s), m_dir.filePath(u"install"_s));

  // A second order rewrites the values in place.
  setOrder(1, u"patch.zip"_s);
  ASSERT_EQ(m_upgrade->WriteUpgradeSettings(), S_OK);
  QFile file(m_upgrade->TempFolder() + u"Renewkit.ini"_s);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Compared byte for byte: CRLF line ends, the key order kept and no key written twice. A URL
  // without a slash serves whole as the version, and type 1 gives mode 0.
  EXPECT_EQ(file.readAll(),
            QByteArray("[System]\r\nPatchURL=patch.zip\r\nPatchVer=patch.zip\r\nm_nFlag=1\r\nDUType=0\r\n"));
}

TEST_F(AutoUpgradeTest, OrderTypesSetTheMode) {
  struct Case {
    DWORD type;
    QString mode;
  };
  // Starting from mode 1 (type 4), each order's effect on the mode.
  const Case cases[] = {{5, u"1"_s}, {2, u"0"_s}, {7, u"0"_s}, {4, u"1"_s}, {3, u"0"_s}};
  setOrder(4, {});
  // The order of the cases matters, because the service is not reset between them. 5 arrives at
  // mode 1 and 7 at mode 0, and neither changes it; 2 and 3 take it from 1 to 0, and 4 from 0 to
  // 1.
  for (const Case& c : cases) {
    setOrder(c.type, {});
    // Cleared each round, so that at(0) is the start of this case.
    m_starts.clear();
    ASSERT_EQ(m_upgrade->StartUpgrader(TRUE), S_OK);
    EXPECT_EQ(m_starts.at(0).arguments.at(5), c.mode) << c.type;
    DWORD type = 0;
    ASSERT_EQ(m_upgrade->GetUpgradeType(&type), S_OK);
    EXPECT_EQ(type, c.type);
  }
}

TEST_F(AutoUpgradeTest, LaunchPasswordComesFromTheConfiguration) {
  ComPtr<IBaseData> platform;
  ASSERT_TRUE(BaseData::CreateData(platform.Put()));
  platform->SetStr(u"UPGRADE_LAUNCH_PASSWORD", u"qrst");
  ASSERT_EQ(BaseConfig::SetConfigData(u"platform"_s, platform.get(), 0), S_OK);
  // Fetched now but checked after the reset below: the configuration is set through static calls,
  // so a value left behind could reach other tests.
  const QString configured = m_upgrade->UpgraderArguments().at(2);
  // An empty text counts as not configured and brings the default back.
  platform->SetStr(u"UPGRADE_LAUNCH_PASSWORD", u"");
  (void)BaseConfig::SetConfigData(u"platform"_s, platform.get(), 0);
  EXPECT_EQ(configured, u"qrst"_s);
  EXPECT_EQ(m_upgrade->UpgraderArguments().at(2), u"wtpz"_s);
}

TEST_F(AutoUpgradeTest, VisibleStartLeavesTheWorkToARunningCopy) {
  m_running = true;
  // Leaving the work to the running copy counts as success, although nothing was started.
  EXPECT_EQ(m_upgrade->StartUpgrader(FALSE), S_OK);
  EXPECT_TRUE(m_starts.empty());
  EXPECT_EQ(m_upgrade->StartUpgrader(TRUE), S_OK);  // a hidden start always starts
  EXPECT_EQ(m_starts.size(), 1u);
}

TEST_F(AutoUpgradeTest, MissingUpgradeProgramFailsCleanly) {
  // A fresh service without the recording starter, so its own starter runs. The program folder is
  // empty, and both kinds of start must report the failure.
  auto upgrade = kernel::CAutoUpGrade::Make();
  upgrade->SetProgramFolderForTesting(programFolder());
  upgrade->SetRunningCopy([] { return false; });
  EXPECT_EQ(upgrade->StartUpgrader(FALSE), E_FAIL);
  EXPECT_EQ(upgrade->StartUpgrader(TRUE), E_FAIL);
}

TEST_F(AutoUpgradeTest, PendingInstallNeedsTheMarkerFileAndCleansTheGarbageList) {
  const QString marker = m_upgrade->TempFolder() + u"RKUpGradeNexInstall.tag"_s;
  const QString inside = m_dir.filePath(u"install/old.so"_s);
  const QString outside = m_dir.filePath(u"elsewhere.txt"_s);
  touch(inside);
  touch(outside);
  const QString list = programFolder() + u"/RKGarbageFPN.dat"_s;
  {
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Three kinds of entry: inside the installation, outside it, and one that does not exist. The
    // last line has no line end. The block closes the file, so the text is on disk before the
    // service reads it.
    file.write((inside + u"\r\n"_s + outside + u"\r\n"_s + m_dir.filePath(u"install/gone"_s)).toUtf8());
  }
  // Without a marker nothing starts, yet the garbage list is worked through and then removed
  // itself.
  EXPECT_EQ(m_upgrade->StartPendingInstall(), E_FAIL);
  EXPECT_FALSE(QFile::exists(list));
  EXPECT_FALSE(QFile::exists(inside));
  EXPECT_TRUE(QFile::exists(outside));  // the list may not delete outside the installation

  ASSERT_TRUE(QDir().mkpath(marker));  // a folder of that name is no marker
  EXPECT_EQ(m_upgrade->StartPendingInstall(), E_FAIL);
  ASSERT_TRUE(QDir().rmdir(marker));
  EXPECT_TRUE(m_starts.empty());

  touch(marker);
  EXPECT_EQ(m_upgrade->StartPendingInstall(), S_OK);
  ASSERT_EQ(m_starts.size(), 1u);
  EXPECT_TRUE(m_starts[0].hidden);
  // A pending install passes 16 where an ordered upgrade passes 0 or 1.
  EXPECT_EQ(m_starts[0].arguments.at(5), u"16"_s);
}

class Prompter final : public ComObject<Prompter, SingleThreadCount, IUpgradePromptSink> {
 public:
  LONG OnPrompt(IBaseData*, LONG* answer) override {
    *answer = 1;
    // Differs from the 0 returned without a sink, so the test sees that the sink's result is
    // passed through.
    return 7;
  }

 private:
  ~Prompter() = default;
};

TEST_F(AutoUpgradeTest, PromptGoesToTheSinkOnceOneIsSet) {
  LONG answer = -1;
  EXPECT_EQ(m_upgrade->Prompt(nullptr, &answer), 0);
  // Without a sink the caller's answer is left untouched.
  EXPECT_EQ(answer, -1);
  const auto prompter = Prompter::Make();
  ASSERT_EQ(m_upgrade->SetPromptSink(prompter.get()), S_OK);
  EXPECT_EQ(m_upgrade->Prompt(nullptr, &answer), 7);
  EXPECT_EQ(answer, 1);
}

}  // namespace
