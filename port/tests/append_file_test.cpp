/*
 * Checks on real files in a temporary folder that appended bytes land after what is already there,
 * and that an unopened file refuses writes.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "port/append_file.h"

namespace {

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(AppendFile, CreatesThenAppendsAfterWhatIsThere) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("log.txt"));
  {
    port::AppendFile file(QFile::encodeName(path).constData());
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Append("one\n", 4));
  }
  {
    // A second object on the same path must neither truncate nor overwrite, so "two\n" lands at
    // offset 4. Its zero-length append succeeds and adds nothing.
    port::AppendFile file(QFile::encodeName(path).constData());
    EXPECT_TRUE(file.Append("two\n", 4));
    EXPECT_TRUE(file.Append("", 0));
  }
  EXPECT_EQ(Contents(path), QByteArray("one\ntwo\n"));
  EXPECT_EQ(QFile(path).permissions() & QFileDevice::WriteOther, 0);
}

TEST(AppendFile, MissingFolderIsNotOpenAndRefusesWrites) {
  QTemporaryDir dir;
  port::AppendFile file(QFile::encodeName(dir.filePath(QStringLiteral("no/such/log.txt"))).constData());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.Append("x", 1));
}

}  // namespace
