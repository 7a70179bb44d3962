/*
 * Checks the text and settings helpers of the upgrade program: path clean-up, the loose ini
 * reader, the settings filled from it, the folder layout and the log file. The file-based tests
 * write exact bytes into a temporary folder, run one class on them and compare the values or the
 * bytes left on disk. Several tests pin down unusual behaviour that callers may depend on, such as
 * partial name matches in the ini reader and a settings read that rewrites its file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ini_reader.h"
#include "renewkit/upgrade_settings.h"
#include "text_paths.h"
#include "upgrade_log.h"

namespace renewkit {
namespace {

// Opened without text mode, so the \r\n in the test data reaches the disk unchanged.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// A file that cannot be opened reads as empty, so a comparison with expected content fails rather
// than stops the test.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(PathTexts, NormalisationTable) {
  // In the third case the leading spaces go, slashes become backslashes, the doubled one
  // collapses, ".." removes b, and the closing separator stays. In the last case two ".." cancel
  // both a and b, leaving c. The double backslash at the start of a server path is kept.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\a\\b\\..\\c\\.\\d", "C:\\a\\c\\d"},
      {"\\\\server\\share\\\\dir", "\\\\server\\share\\dir"},
      {"  /a//b/../c/", "\\a\\c\\"},
      {"a\\b\\..\\..\\c", "c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NormalizePath(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
  }
  // The directory part keeps its closing separator, so a file name can be appended directly.
  EXPECT_EQ(DirectoryPart(QStringLiteral("a/b\\c.txt")), QStringLiteral("a\\b\\"));
  EXPECT_EQ(FileNamePart(QStringLiteral("https://h/x/zv")), QStringLiteral("zv"));
  EXPECT_EQ(FileNamePart(QStringLiteral("plain")), QStringLiteral("plain"));
}

TEST(PathTexts, ContainedNames) {
  for (const char* good : {"a.dll", "sub\\b.dll", "sub/c"})
    EXPECT_TRUE(IsContainedName(QString::fromLatin1(good))) << good;
  // The check is stricter than staying inside the folder: "a//b" and "./a" would not leave it, but
  // empty and "." parts are refused as well.
  for (const char* bad : {"", "..", "..\\x", "a/../../x", "/etc/x", "\\x", "C:x", "a//b", "./a"}) {
    EXPECT_FALSE(IsContainedName(QString::fromLatin1(bad))) << bad;
  }
}

class IniReader : public ::testing::Test {
 protected:
  QString file() const { return m_dir.filePath(QStringLiteral("Renewkit.ini")); }
  QTemporaryDir m_dir;
};

TEST_F(IniReader, LooseMatchingRules) {
  writeFile(file(),
            "[OldSystem]\r\n"
            "  ServerPort=1\r\n"
            "Port = 2\r\n"
            "PatchURL=http://example.invalid/list\r\n"
            "SegmentNum=-3\r\n"
            "Name\r\n"
            "[Other]\r\n"
            "Late=4\r\n");
  CIniFile ini;
  ASSERT_TRUE(ini.Load(file(), false));
  int port = 0;
  // [OldSystem] counts as System, and "Port" is found in the first line that holds it.
  ASSERT_TRUE(ini.GetInt("System", "Port", port));
  EXPECT_EQ(port, 1);
  QString url;
  EXPECT_FALSE(ini.GetString("System", "PatchURL", url));  // its line holds "//"
  // Late exists, but under [Other]. Reaching the next section header ends the search with its own
  // code, distinct from the one for a section that was not found.
  EXPECT_EQ(ini.FindKey("System", "Late"), CIniFile::kSectionEnded);
  EXPECT_EQ(ini.FindKey("Nothing", "Port"), CIniFile::kNotFound);
  QString whole;
  ASSERT_TRUE(ini.GetString("System", "Name", whole));
  EXPECT_EQ(whole, QStringLiteral("Name"));  // no "=": the whole line
  int segments = 0;
  ASSERT_TRUE(ini.GetInt("System", "SegmentNum", segments));
  EXPECT_EQ(segments, -3);
}

TEST_F(IniReader, DiscardingWritesTheLinesBackAndSettingsReadBothWays) {
  writeFile(file(),
            "[System]\r\nServer=srv\r\nPort=70000\r\nSegmentNum=4\r\n"
            "PatchURL=https://127.0.0.1/list.zip\r\nPatchVer=list.zip\r\n");
  UpgradeSettings settings;
  // Reading has a side effect: the file is written back with \n in place of \r\n, as the byte
  // comparison below shows.
  settings.ReadSettingsFile(file());
  EXPECT_EQ(settings.server, QStringLiteral("srv"));
  // The port is cut to 16 bits: 70000 - 65536 = 4464.
  EXPECT_EQ(settings.port, quint16(70000 & 0xffff));
  // The file says 4, yet the setting comes out as 1.
  EXPECT_EQ(settings.segmentNum, 1);
  // The address arrives whole here, although GetString refuses a line that holds "//".
  EXPECT_EQ(settings.patchUrl, QStringLiteral("https://127.0.0.1/list.zip"));
  EXPECT_EQ(settings.patchVer, QStringLiteral("list.zip"));
  EXPECT_EQ(readFile(file()),
            QByteArray("[System]\nServer=srv\nPort=70000\nSegmentNum=4\nPatchURL=https://127.0.0.1/list.zip\n"
                       "PatchVer=list.zip\n"));
  // The second argument of Load decides about a missing file: with false the call fails, with true
  // the file is created and the call succeeds.
  CIniFile missing;
  EXPECT_FALSE(missing.Load(m_dir.filePath(QStringLiteral("none.ini")), false));
  EXPECT_TRUE(missing.Load(m_dir.filePath(QStringLiteral("made.ini")), true));
  EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("made.ini"))));
}

TEST_F(IniReader, InstallationTextsOverrideTheBuiltInSecrets) {
  UpgradeSettings settings;
  EXPECT_EQ(settings.launchPassword, QStringLiteral("wtpz"));
  EXPECT_EQ(settings.cipherKey, QStringLiteral("kt20486353"));
  writeFile(file(), "{\n\"UPGRADE_LAUNCH_PASSWORD\"=str:\"qrst\",\n\"UPGRADE_CA_FILE\"=str:\"/ca.pem\",\n}\n");
  settings.ReadPlatformTexts(file());
  EXPECT_EQ(settings.launchPassword, QStringLiteral("qrst"));
  // The first file has no entry for the cipher key, so the built-in value stays. A text replaces
  // just the setting it names.
  EXPECT_EQ(settings.cipherKey, QStringLiteral("kt20486353"));
  EXPECT_EQ(settings.extraCaFile, QStringLiteral("/ca.pem"));
  // The user's settings file, as the client writes and reads it, indents its entries.
  writeFile(file(), "{\n  \"UPGRADE_CIPHER_KEY\"=str:\"abcdefgh\",\n  \"UPGRADE_CA_FILE\"=str:\"/other.pem\"\n}\n");
  // Reading into the same object again lets the later file win, as the changed authority file
  // shows.
  settings.ReadPlatformTexts(file());
  EXPECT_EQ(settings.cipherKey, QStringLiteral("abcdefgh"));
  EXPECT_EQ(settings.extraCaFile, QStringLiteral("/other.pem"));
}

// The install root is two levels above the program, so install/bin/renewkit gives install. With an
// empty data home the working folder moves below the install root, and its path then has one ZV
// instead of two.
TEST(UpgradeFolders, WorkingFolderFollowsTheDataHome) {
  QTemporaryDir dir;
  const QString program = dir.filePath(QStringLiteral("install/bin/renewkit"));
  const UpgradeFolders withHome = UpgradeFolders::ForProgram(program, dir.filePath(QStringLiteral("data")));
  EXPECT_EQ(withHome.installRoot, dir.filePath(QStringLiteral("install")));
  EXPECT_EQ(withHome.working, dir.filePath(QStringLiteral("data/ZV/ZV/Temp")));
  const UpgradeFolders without = UpgradeFolders::ForProgram(program, QString());
  EXPECT_EQ(without.working, dir.filePath(QStringLiteral("install/ZV/Temp")));
}

class UpgradeLogFile : public ::testing::Test {
 protected:
  QString folder() const { return m_dir.filePath(QStringLiteral("log")); }
  QTemporaryDir m_dir;
};

// The message must not be used as a format string: a bare % and a %s have to come out as they went
// in.
TEST_F(UpgradeLogFile, LineFormatKeepsPercentSigns) {
  UpgradeLog log(folder());
  log.Write(QStringLiteral("100% 下载 %s"));
  const QString text = QString::fromUtf8(readFile(folder() + QStringLiteral("/upgrade.log")));
  // The pattern spans the whole text, so exactly one line is expected. \S+ stands for the Chinese
  // word because its bytes need not be UTF-8: the program test decodes the same log as code page
  // 936.
  const QRegularExpression line(
      QStringLiteral(R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d : 100% \S+ %s <CTID:0x[0-9a-f]+ CPID:0x[0-9a-f]+>\r\n$)"));
  EXPECT_TRUE(line.match(text).hasMatch()) << text.toStdString();
}

TEST_F(UpgradeLogFile, SizeLimitAppliesAtTheFirstWrite) {
  ASSERT_TRUE(QDir().mkpath(folder()));
  const QString file = folder() + QStringLiteral("/upgrade.log");
  // A file of exactly the limit is continued, while one byte more makes the log start afresh. In
  // the first case the first line already pushes the file over the limit, yet the second is still
  // appended, so the size is not checked again. Each pass needs a new UpgradeLog for that reason.
  for (const qint64 size : {UpgradeLog::kSizeLimit, UpgradeLog::kSizeLimit + 1}) {
    writeFile(file, QByteArray(size, 'o'));
    UpgradeLog log(folder());
    log.Write(QStringLiteral("first"));
    log.Write(QStringLiteral("second"));
    const QByteArray bytes = readFile(file);
    EXPECT_EQ(bytes.startsWith('o'), size == UpgradeLog::kSizeLimit) << size;
    EXPECT_EQ(bytes.count("<CTID"), 2);
  }
}

TEST_F(UpgradeLogFile, UnopenableFileFallsBackToTildeNames) {
  ASSERT_TRUE(QDir().mkpath(folder() + QStringLiteral("/upgrade.log")));  // a folder cannot be appended to
  UpgradeLog log(folder());
  log.Write(QStringLiteral("moved"));
  // The fallback file lies in the same folder, with a tilde before the usual name, and the message
  // that met the failure is not lost.
  EXPECT_TRUE(readFile(folder() + QStringLiteral("/~upgrade.log")).contains("moved"));
}

}  // namespace
}  // namespace renewkit
