// The private runtime folder, the single-instance lock, process existence and named events.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include <QFileInfo>
#include <QTemporaryDir>

#include "port/local_server.h"
#include "port/named_event.h"

using namespace Qt::StringLiterals;

TEST(LocalServer, PrivateFolderIsClosedToOthersAndRefusedWhenOpen) {
  QTemporaryDir dir;
  // The environment is shared by the whole process, so the earlier value is kept for the end of
  // the test.
  const QByteArray saved = qgetenv("ZV_RUNTIME_DIR");
  const QString folder = dir.path() + u"/run"_s;
  qputenv("ZV_RUNTIME_DIR", QFile::encodeName(folder));
  // The folder does not exist yet; this call has to create it before stat can succeed.
  EXPECT_EQ(port::PrivateRuntimeFolder(), folder);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
  // The mask drops the file type bits and leaves only the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ::chmod(QFile::encodeName(folder).constData(), 0755);
  // With mode 0755 others can read the folder, so both calls answer with an empty path.
  EXPECT_TRUE(port::PrivateRuntimeFolder().isEmpty());
  EXPECT_TRUE(port::PrivateRuntimePath(u"x"_s).isEmpty());
  qputenv("ZV_RUNTIME_DIR", saved);
}

TEST(LocalServer, InstanceLockIsExclusiveAndReleased) {
  QTemporaryDir dir;
  const QString path = dir.path() + u"/lock"_s;
  port::InstanceLock first;
  port::InstanceLock second;
  ASSERT_TRUE(first.TryAcquire(path));
  // Both locks belong to one process, so exclusion must hold between objects and not only between
  // processes.
  EXPECT_FALSE(second.TryAcquire(path));
  first.release();
  EXPECT_TRUE(second.TryAcquire(path));
}

TEST(LocalServer, ProcessesAreFoundInTheProcessTable) {
  EXPECT_TRUE(port::ProcessExists(port::GetCurrentProcessId()));
  EXPECT_FALSE(port::ProcessExists(0));
  const auto ids = port::EnumProcessIds();
  EXPECT_NE(std::find(ids.begin(), ids.end(), port::GetCurrentProcessId()), ids.end());
}

TEST(NamedEvent, OpenedByNameAndSetFromAnotherThread) {
  EXPECT_EQ(port::NamedEvent::open(u"EventTest"_s), nullptr);
  const auto event = port::NamedEvent::Create(u"EventTest"_s);
  // A zero timeout only polls, showing that a new event starts unset.
  EXPECT_FALSE(event->Wait(0));
  // The thread opens the event by name instead of capturing it, so the name look-up is tested too.
  std::thread setter([] { port::NamedEvent::open(u"EventTest"_s)->Set(); });
  EXPECT_TRUE(event->Wait());
  setter.join();
}
