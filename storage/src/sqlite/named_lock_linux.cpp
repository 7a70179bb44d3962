/*
 * Maps each name to one shared object that holds an open descriptor, and locks that descriptor
 * with flock under a recursive mutex. The sharing matters because flock belongs to the open file:
 * a second descriptor in the same process would block against the first.
 */
#include "sqlite/named_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {
std::mutex g_registryMutex;
std::map<std::string, std::weak_ptr<NamedLock>> g_registry;

// The lock file lives in the user's runtime folder under a digest of the name, so any name
// makes a safe file name.
QString lockFilePath(const std::string& name) {
  QString folder = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")
                       ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                       : QString();
  if (folder.isEmpty()) folder = QDir::tempPath();
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray::fromStdString(name), QCryptographicHash::Md5).toHex();
  return folder + u"/zv-dblock-"_s + QString::fromLatin1(digest) + u".lock"_s;
}
}  // namespace

std::shared_ptr<NamedLock> NamedLock::open(const std::string& name) {
  std::lock_guard guard(g_registryMutex);
  if (auto existing = g_registry[name].lock()) return existing;
  // O_CLOEXEC keeps the descriptor, and with it the lock, out of programs started by exec;
  // O_NOFOLLOW refuses a symbolic link at the path.
  const int fd = ::open(QFile::encodeName(lockFilePath(name)).constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return nullptr;
  std::shared_ptr<NamedLock> lock(new NamedLock(fd));
  g_registry[name] = lock;
  return lock;
}

NamedLock::~NamedLock() { ::close(m_fd); }

void NamedLock::lock() {
  m_mutex.lock();
  if (m_depth++ == 0) {
    // A signal can interrupt the wait, so EINTR starts it again.
    while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
}

void NamedLock::unlock() {
  if (--m_depth == 0) (void)::flock(m_fd, LOCK_UN);
  m_mutex.unlock();
}
