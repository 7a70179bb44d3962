/*
 * Supports single-instance use and local sockets: a private runtime folder, the user behind a
 * socket, a lock file and process look-ups through /proc. The folder is checked each time a path
 * in it is requested, and an empty string is returned when it fails the check.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <QDir>
#include <QFile>

#include "port/local_server.h"

namespace port {

namespace {

// Creates the folder with mode 0700 when missing; true when it is this user's and closed
// to everybody else.
bool EnsurePrivateFolder(const QByteArray& path) {
  // An existing entry is accepted at first; the checks below decide whether it will do.
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  // lstat does not follow links, so a symbolic link in the folder's place fails the directory
  // test.
  if (::lstat(path.constData(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  // Any permission for group or others fails: 0700 passes, 0750 does not.
  return (st.st_mode & 077) == 0;
}

}  // namespace

QString PrivateRuntimeFolder() {
  QByteArray folder = qgetenv("ZV_RUNTIME_DIR");
  if (folder.isEmpty()) {
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    // The shared /tmp needs the user id in the name to keep users apart; the XDG folder already
    // belongs to one user.
    folder = xdg.isEmpty() ? QByteArray("/tmp/zv-") + QByteArray::number(::getuid()) : xdg + "/zv";
  }
  if (!EnsurePrivateFolder(folder)) return {};
  return QFile::decodeName(folder);
}

QString PrivateRuntimePath(const QString& name) {
  const QString folder = PrivateRuntimeFolder();
  return folder.isEmpty() ? QString() : folder + u'/' + name;
}

std::optional<unsigned> PeerUserId(qintptr socketDescriptor) {
  // The kernel supplies these credentials, recorded when the connection was made, so the peer does
  // not state them itself.
  struct ucred cred {};
  socklen_t size = sizeof(cred);
  if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof(cred))
    return std::nullopt;
  return unsigned(cred.uid);
}

bool IsPeerSameUser(qintptr socketDescriptor) {
  const auto uid = PeerUserId(socketDescriptor);
  // An unknown peer counts as a different user.
  return uid && *uid == unsigned(::getuid());
}

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::TryAcquire(const QString& path) {
  // Any lock already held is given up first, even if the new attempt then fails.
  release();
  const QByteArray native = QFile::encodeName(path);
  const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // LOCK_NB returns at once when another holder has the lock, instead of waiting for it.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

void InstanceLock::release() {
  if (m_fd < 0) return;
  ::flock(m_fd, LOCK_UN);
  ::close(m_fd);
  m_fd = -1;
}

std::vector<DWORD> EnumProcessIds() {
  std::vector<DWORD> ids;
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool ok = false;
    const uint id = entry.toUInt(&ok);
    // Process folders have purely numeric names; others, such as "sys", fail the conversion.
    if (ok) ids.push_back(DWORD(id));
  }
  return ids;
}

bool ProcessExists(DWORD processId) {
  if (processId == 0) return false;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  // "pid (name) S ...": the state follows the last ')'.
  const QByteArray line = stat.read(4096);
  // The name may itself contain ')' or spaces, so the search runs from the end. In "7 (a) b) S"
  // the last ')' is at index 7 and the state at 9.
  const qsizetype close = line.lastIndexOf(')');
  if (close < 0 || close + 2 >= line.size()) return false;
  const char state = line.at(close + 2);
  // Z is a zombie and X a dead process: they are still listed but no longer run.
  return state != 'Z' && state != 'X';
}

DWORD GetCurrentProcessId() { return DWORD(::getpid()); }

unsigned CurrentUserId() { return unsigned(::getuid()); }

}  // namespace port
