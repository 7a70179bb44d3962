/*
 * Checks that the lock file excludes other holders while locked, can be locked again, and is not
 * opened through a link.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "port/file_lock.h"

namespace {

// Whether another open file description could take the lock now.
bool FreeForOthers(const QString& path) {
  // flock belongs to the open file description, so a fresh open competes with the lock even within
  // one process. Closing it drops a lock the probe has just taken.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
  const bool taken = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (fd >= 0) ::close(fd);
  return taken;
}

TEST(FileLock, HoldsOthersOffUntilUnlockedAndAgain) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("db.lock"));
  const std::unique_ptr<port::FileLock> lock = port::FileLock::Open(path);
  ASSERT_TRUE(lock);
  EXPECT_EQ(QFile(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
  EXPECT_TRUE(FreeForOthers(path));
  for (int round = 0; round < 2; ++round) {
    lock->Lock();
    EXPECT_FALSE(FreeForOthers(path));
    lock->Unlock();
    EXPECT_TRUE(FreeForOthers(path));
  }
}

TEST(FileLock, RefusesALinkAndAMissingFolder) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("elsewhere"));
  const QString link = dir.filePath(QStringLiteral("db.lock"));
  ASSERT_TRUE(QFile::link(target, link));
  EXPECT_FALSE(port::FileLock::Open(link));
  // The link's target never existed, so this shows that Open did not create a file through it.
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_FALSE(port::FileLock::Open(dir.filePath(QStringLiteral("no/such.lock"))));
}

}  // namespace
