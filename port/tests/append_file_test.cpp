#include "port/append_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(AppendFile, CreatesThenAppendsAfterWhatIsThere) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("log.txt"));
  {
    port::AppendFile file(QFile::encodeName(path).constData());
    ASSERT_TRUE(file.isOpen());
    EXPECT_TRUE(file.append("one\n", 4));
  }
  {
    port::AppendFile file(QFile::encodeName(path).constData());
    EXPECT_TRUE(file.append("two\n", 4));
    EXPECT_TRUE(file.append("", 0));
  }
  EXPECT_EQ(contents(path), QByteArray("one\ntwo\n"));
  EXPECT_EQ(QFile(path).permissions() & QFileDevice::WriteOther, 0);
}

TEST(AppendFile, MissingFolderIsNotOpenAndRefusesWrites) {
  QTemporaryDir dir;
  port::AppendFile file(QFile::encodeName(dir.filePath(QStringLiteral("no/such/log.txt"))).constData());
  EXPECT_FALSE(file.isOpen());
  EXPECT_FALSE(file.append("x", 1));
}

}  // namespace
