/*
 * Checks that a private file is created with owner-only access and that creation fails when the
 * path is already taken, even by a link.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "port/private_file.h"

namespace {

std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

TEST(PrivateFile, MadeForItsOwnerOnlyAndNeverOverExistingOrLinked) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("history.db"));
  ASSERT_TRUE(port::CreatePrivateFile(Native(path)));
  // Masking out the owner's read and write bits must leave zero, so a group, other or execute bit
  // fails here.
  EXPECT_EQ(QFile(path).permissions() &
                ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
            0);

  QFile existing(path);
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("data");
  existing.close();
  EXPECT_FALSE(port::CreatePrivateFile(Native(path)));
  EXPECT_EQ(QFile(path).size(), 4);

  const QString target = dir.filePath(QStringLiteral("target"));
  const QString link = dir.filePath(QStringLiteral("link.db"));
  ASSERT_TRUE(QFile::link(target, link));
  // The link dangles, so an open that followed it would create the target.
  EXPECT_FALSE(port::CreatePrivateFile(Native(link)));
  EXPECT_FALSE(QFile::exists(target));
}

}  // namespace
