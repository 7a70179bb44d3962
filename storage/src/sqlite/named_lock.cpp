/*
 * Keeps a process-wide table of weak references, so callers that open one name share one object
 * for as long as some holder keeps it alive. Locking takes the mutex first and the file second,
 * and unlocking goes the other way round.
 */
#include "sqlite/named_lock.h"

#include <map>

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {
std::mutex g_registryMutex;
std::map<std::string, std::weak_ptr<NamedLock>> g_registry;

// The lock file lives in the user's runtime folder under a digest of the name, so any name
// makes a safe file name.
QString LockFilePath(const std::string& name) {
  QString folder = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")
                       ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                       : QString();
  if (folder.isEmpty()) folder = QDir::tempPath();
  const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(name), QCryptographicHash::Md5).toHex();
  return folder + u"/zv-dblock-"_s + QString::fromLatin1(digest) + u".lock"_s;
}
}  // namespace

std::shared_ptr<NamedLock> NamedLock::open(const std::string& name) {
  std::lock_guard guard(g_registryMutex);
  if (auto existing = g_registry[name].lock()) return existing;
  std::unique_ptr<port::FileLock> file = port::FileLock::Open(LockFilePath(name));
  if (!file) return nullptr;
  std::shared_ptr<NamedLock> lock(new NamedLock(std::move(file)));
  g_registry[name] = lock;
  return lock;
}

void NamedLock::lock() {
  m_mutex.lock();
  // The mutex guards m_depth. Two nested locks count 1, 2 and only the first takes the file; the
  // file is released when the count is back at 0.
  if (m_depth++ == 0) m_file->Lock();
}

void NamedLock::unlock() {
  if (--m_depth == 0) m_file->Unlock();
  m_mutex.unlock();
}
