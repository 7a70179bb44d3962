/*
 * Checks how VersionRecord reads its sixteen-byte file: the values before a load, one good file
 * field by field, and files it must refuse without changing the record. Each file is written to a
 * temporary folder of its own.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "services/version_record.h"

using kernel::VersionRecord;

namespace {

// Big-endian fields: tag 0001, version 0301, words 0002 and 0507, build 000004D2 (1234), then four
// zero bytes.
QByteArray sampleFile() { return QByteArray::fromHex("0001030100020507000004D200000000"); }

QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes) {
  const QString path = dir.filePath(QStringLiteral("version.db"));
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
  // The QFile is closed as it goes out of scope, so the bytes are on disk before the caller loads
  // the path.
  return path;
}

TEST(VersionRecord, DefaultsBeforeAnyLoad) {
  const VersionRecord record;
  EXPECT_EQ(record.BuildNumber(), 0xFFFFFFFFu);
  EXPECT_EQ(record.MainVersion(), 0);
  // The unset build number 0xFFFFFFFF is printed as a signed number, hence -1.
  EXPECT_EQ(record.VersionText(), QStringLiteral("0.0.0.-1"));
}

TEST(VersionRecord, LoadsSixteenBytesWithTagOne) {
  QTemporaryDir dir;
  VersionRecord record;
  ASSERT_TRUE(record.Load(writeFile(dir, sampleFile())));
  EXPECT_EQ(record.MainVersion(), 3);
  EXPECT_EQ(record.SubVersion(), 1);
  EXPECT_EQ(record.VersionTag(), 0x0103);
  EXPECT_EQ(record.Word1(), 2);
  EXPECT_EQ(record.Word2(), 0x0507);
  EXPECT_EQ(record.Dword1(), 0x00020507u);
  EXPECT_EQ(record.BuildNumber(), 1234u);
  EXPECT_EQ(record.VersionText(), QStringLiteral("2.5.7.1234"));
}

TEST(VersionRecord, RefusedFilesKeepTheRecord) {
  struct Case {
    const char* name;
    QByteArray bytes;
    bool exists;
  };
  // Swaps the tag bytes 00 01 to 01 00 and keeps the length right, so only the tag can cause the
  // refusal.
  QByteArray wrongTag = sampleFile();
  wrongTag[0] = 1;
  wrongTag[1] = 0;
  const Case cases[] = {
      {"missing", {}, false},
      {"empty", {}, true},
      {"15 bytes", sampleFile().left(15), true},
      {"17 bytes", sampleFile() + '\0', true},
      {"wrong tag", wrongTag, true},
      {"4096 bytes", QByteArray(4096, '\1'), true},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    const QString path = c.exists ? writeFile(dir, c.bytes) : dir.filePath(QStringLiteral("version.db"));
    VersionRecord record;
    EXPECT_FALSE(record.Load(path)) << c.name;
    EXPECT_EQ(record.BuildNumber(), 0xFFFFFFFFu) << c.name;
  }
}

}  // namespace
