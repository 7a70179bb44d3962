// Local servers of this user: the private folder that holds their sockets and lock files,
// the peer check every server makes on a new connection, single-instance locks, and the
// process table read from /proc.
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace port {

// The per-user folder for sockets and lock files, created with mode 0700 when missing and
// refused (empty result) when it exists but another user owns it or others can enter it.
// ZV_RUNTIME_DIR names the folder; otherwise $XDG_RUNTIME_DIR/zv or /tmp/zv-<uid>.
ZV_API QString PrivateRuntimeFolder();

// The path of a socket or lock file `name` inside the private folder; empty without one.
ZV_API QString PrivateRuntimePath(const QString& name);

// The user id of the process at the other end of a connected local socket.
ZV_API std::optional<unsigned> PeerUserId(qintptr socketDescriptor);
// True when the peer runs as the same user as this process.
ZV_API bool IsPeerSameUser(qintptr socketDescriptor);

// An exclusive lock on a file (flock), held until release or destruction. The lock belongs
// to this object: a second InstanceLock on the same file fails, in this process too.
class ZV_API InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Creates the file when missing and takes the lock without waiting; false when another
  // holder has it or the file cannot be opened.
  [[nodiscard]] bool TryAcquire(const QString& path);
  void release();
  bool Held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

// The identifiers of the running processes.
ZV_API std::vector<DWORD> EnumProcessIds();
// True when a process with this identifier runs (a zombie counts as ended).
ZV_API bool ProcessExists(DWORD processId);
ZV_API DWORD GetCurrentProcessId();
// The user the process runs as.
ZV_API unsigned CurrentUserId();

}  // namespace port
