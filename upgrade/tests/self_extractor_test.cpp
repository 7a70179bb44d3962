/*
 * Checks how CSelfExtractor unpacks a package into a target folder and which result code it gives.
 * Each test builds package bytes in memory, writes them to a file through the fixture, runs
 * ExtractAll and then compares the code and the files on disk. The cases go from plain extraction
 * through unusable trailers and damaged data to names and links that point outside the target. One
 * bad entry makes the whole result kEntryFailed, yet the intact entries beside it are still
 * written.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "self_extractor.h"
#include "testing/upgrade/package_builder.h"

namespace renewkit {
namespace {

using testing_upgrade::PackageBytes;
using testing_upgrade::PackageEntry;

// The target lies two levels down, at root/target, so a name that climbs out of it would still
// land inside the temporary folder, where a test can look for it.
class SelfExtractor : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(QDir().mkpath(target())); }
  QString target() const { return m_dir.filePath(QStringLiteral("root/target")); }
  // Every call overwrites the same package.bin, so a path returned earlier then leads to the
  // newest package.
  QString package(const QByteArray& bytes) {
    const QString path = m_dir.filePath(QStringLiteral("package.bin"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
  }
  static QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  QTemporaryDir m_dir;
  CSelfExtractor m_extractor;
};

TEST_F(SelfExtractor, BackslashNameMakesItsFolder) {
  const QString path = package(PackageBytes({{"a\\b.dll", "library bytes"}}));
  // The target is passed with a trailing slash here and without one in the other tests; both forms
  // must work.
  EXPECT_EQ(m_extractor.ExtractAll(target() + u'/', path), CSelfExtractor::kSuccess);
  EXPECT_EQ(read(target() + QStringLiteral("/a/b.dll")), QByteArray("library bytes"));
}

// The later duplicate is skipped without counting as a failure, so the result is still kSuccess.
TEST_F(SelfExtractor, FirstOfTwoEntriesWithOneNameWins) {
  const QString path = package(PackageBytes({{"same.txt", "first"}, {"other.txt", "x"}, {"same.txt", "second"}}));
  EXPECT_EQ(m_extractor.ExtractAll(target(), path), CSelfExtractor::kSuccess);
  EXPECT_EQ(read(target() + QStringLiteral("/same.txt")), QByteArray("first"));
}

TEST_F(SelfExtractor, ForeignTrailersAreNotPackages) {
  // The numbers in the trailer are little-endian. 01010000 is 0x101, or 257 entries, one above the
  // limit of 256. In the last case the count is 1 and the name length ffffff00 is 16777215, far
  // more than the file holds. A package with a valid trailer but no entries has a code of its own.
  const struct {
    const char* what;
    QByteArray bytes;
    int code;
  } cases[] = {
      {"version 1.11", PackageBytes({{"a.txt", "x"}}, "1.11"), CSelfExtractor::kNotPackage},
      {"no marker", QByteArray("plain program file"), CSelfExtractor::kNotPackage},
      {"no entries", PackageBytes({}), CSelfExtractor::kNoEntries},
      {"count above 256", QByteArray(12, '\0') + QByteArray::fromHex("01010000") + "1.10!QOPA_SFX!",
       CSelfExtractor::kNotPackage},
      {"name length beyond the file",
       QByteArray::fromHex("ffffff00") + QByteArray::fromHex("01000000") + "1.10!QOPA_SFX!",
       CSelfExtractor::kNotPackage},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(m_extractor.ExtractAll(target(), package(c.bytes)), c.code) << c.what;
  }
  EXPECT_EQ(m_extractor.ExtractAll(target(), m_dir.filePath(QStringLiteral("none"))), CSelfExtractor::kCannotOpen);
}

// A damaged entry writes nothing: no file where there was none, the old file where there was.
TEST_F(SelfExtractor, DamagedStreamFailsAndLeavesWhatWasThere) {
  // The intact entry comes first and must survive the failure of the second. The same package is
  // unpacked twice, first with no broken.txt in the target and then over an existing one.
  const QString path = package(PackageBytes({{"good.txt", "fine"}, {"broken.txt", QByteArray(5000, 'k'), 6}}));
  const QString broken = target() + QStringLiteral("/broken.txt");
  EXPECT_EQ(m_extractor.ExtractAll(target(), path), CSelfExtractor::kEntryFailed);
  EXPECT_FALSE(QFile::exists(broken));
  EXPECT_EQ(read(target() + QStringLiteral("/good.txt")), QByteArray("fine"));

  QFile old(broken);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  ASSERT_EQ(old.write("old version"), 11);
  // Closing flushes the old text to disk, so the extractor meets the complete file.
  old.close();
  EXPECT_EQ(m_extractor.ExtractAll(target(), path), CSelfExtractor::kEntryFailed);
  EXPECT_EQ(read(broken), QByteArray("old version"));
  // The exact listing also shows that no temporary file is left behind by the failed entry.
  EXPECT_EQ(QDir(target()).entryList(QDir::Files),
            (QStringList{QStringLiteral("broken.txt"), QStringLiteral("good.txt")}));
}

TEST_F(SelfExtractor, NamesThatLeaveTheTargetAreRefused) {
  // The refused name comes before kept.txt, so extraction has to go on after a refusal. Both
  // relative names resolve to root/escape.txt: from target/a, two steps up lead to root.
  for (const QByteArray& name : {QByteArray("..\\escape.txt"), QByteArray("a/../../escape.txt"),
                                 QByteArray("/tmp/abs.txt"), QByteArray("C:\\abs.txt"), QByteArray("")}) {
    const QString path = package(PackageBytes({{name, "evil"}, {"kept.txt", "ok"}}));
    EXPECT_EQ(m_extractor.ExtractAll(target(), path), CSelfExtractor::kEntryFailed) << name.constData();
    EXPECT_EQ(read(target() + QStringLiteral("/kept.txt")), QByteArray("ok"));
  }
  EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("root/escape.txt"))));
  EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("escape.txt"))));
}

// One link stands for a folder on the path and the other for the file itself. The second points to
// a victim file that does not exist, so writing through it would create that file outside the
// target.
TEST_F(SelfExtractor, PathsThroughLinksAreRefused) {
  const QString outside = m_dir.filePath(QStringLiteral("outside"));
  ASSERT_TRUE(QDir().mkpath(outside));
  ASSERT_TRUE(QFile::link(outside, target() + QStringLiteral("/linked")));
  ASSERT_TRUE(QFile::link(outside + QStringLiteral("/victim"), target() + QStringLiteral("/file.txt")));
  const QString path = package(PackageBytes({{"linked\\x.txt", "evil"}, {"file.txt", "evil"}}));
  EXPECT_EQ(m_extractor.ExtractAll(target(), path), CSelfExtractor::kEntryFailed);
  EXPECT_FALSE(QFile::exists(outside + QStringLiteral("/x.txt")));
  EXPECT_FALSE(QFile::exists(outside + QStringLiteral("/victim")));
}

}  // namespace
}  // namespace renewkit
